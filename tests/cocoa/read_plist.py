#!/usr/bin/env python3
"""Reads a property list with Python's own reader and prints it as JSON, for the tests."""
import json
import plistlib
import sys

with open(sys.argv[1], "rb") as source:
    values = plistlib.load(source)
json.dump(values, sys.stdout, sort_keys=True)
