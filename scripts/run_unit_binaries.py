#!/usr/bin/env python3
"""Runs the unit tests of a build tree one test program at a time instead of one process
per case, as CTest does: under the sanitizers a process costs half a second to start, and
the unit label has over a thousand cases in a dozen programs.

    run_unit_binaries.py <build tree> [--jobs N]

Each program that CTest's unit label names runs once, whole, in the folder CTest would
run it in; the script fails if any of them fails, and prints the output of those that do.
"""

from __future__ import annotations

import argparse
import concurrent.futures
import json
import subprocess
import sys
import time


def unit_programs(tree: str) -> dict[str, str]:
    """Program path -> working directory, for every test with the label "unit"."""
    listing = subprocess.run(["ctest", "--test-dir", tree, "-L", "unit", "--show-only=json-v1"],
                             capture_output=True, text=True, check=True).stdout
    programs: dict[str, str] = {}
    for test in json.loads(listing)["tests"]:
        command = test.get("command")
        if not command:
            raise SystemExit(f"{test['name']}: the test has no program (not built?)")
        directory = next((p["value"] for p in test.get("properties", [])
                          if p["name"] == "WORKING_DIRECTORY"), tree)
        programs.setdefault(command[0], directory)
    return programs


def run(program: str, directory: str) -> tuple[str, int, str, float]:
    start = time.monotonic()
    result = subprocess.run([program, "--gtest_brief=1"], cwd=directory, capture_output=True,
                            text=True)
    return program, result.returncode, result.stdout + result.stderr, time.monotonic() - start


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tree")
    parser.add_argument("--jobs", type=int, default=2)
    options = parser.parse_args()
    programs = unit_programs(options.tree)
    failed = []
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        for program, status, output, seconds in pool.map(lambda p: run(*p), programs.items()):
            verdict = "passed" if status == 0 else f"FAILED ({status})"
            summary = next((line for line in reversed(output.splitlines())
                            if line.startswith("[==========]")), "")
            print(f"{program}: {verdict} in {seconds:.1f} s {summary}", flush=True)
            if status != 0:
                failed.append(program)
                print(output, flush=True)
    if failed:
        print(f"{len(failed)} of {len(programs)} test programs failed", file=sys.stderr)
        return 1
    print(f"all {len(programs)} unit test programs passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
