#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora from the web-platform-tests data.

    make_corpus.py --wpt-dir tests/data/wpt --out-dir build-check/corpus [target ...]

One directory per target (url_parse, url_setters, urlpattern, regexp), one file per
seed, in the input layout its fuzz_<target>.cpp describes. Nothing here is committed:
the seeds are made again whenever the fuzzers run.
"""

import argparse
import hashlib
import json
import os
import re

SETTERS = 9  # fuzz_url_setters.cpp: the first byte modulo 9 picks the setter

# Shapes the URL Pattern data does not reach: the "v" flag's classes, properties,
# lookarounds, backreferences and quantifiers, each with a subject to run on.
REGEXP_SEEDS = [
    ("^(?:\\/([^\\/]+?))?$", "/x"),
    ("^(.*)\\.example\\.com$", "a.b.example.com"),
    ("^(a|ab)(c|bcd)(d*)$", "abcd"),
    ("^(?:(a)|b)+$", "ab"),
    ("^(a+)-\\1$", "aa-aa"),
    ("^(?<x>b)\\k<x>$", "bb"),
    ("^(?=.*z)a.*$", "abz"),
    ("^(?!admin$)([a-z]+)$", "administrator"),
    ("^.*(?<=(\\d+))$", "ab123"),
    ("^(?<!(a))b$", "b"),
    ("^(a{1,3}?)(a*)$", "aaa"),
    ("^[\\d&&[0-1]]$", "1"),
    ("^[[a-z]--[aeiou]]+$", "bcd"),
    ("^[^]$", "\n"),
    ("^\\p{L}+$", "Grüße"),
    ("^\\p{Script=Greek}$", "α"),
    ("^\\p{sc=Latn}\\P{Lu}$", "ab"),
    ("^[\\q{abc|d}x]+$", "abcxdabc"),
    ("^([\\q{a|ab|}])(b?)$", "ab"),
    ("^\\p{RGI_Emoji}$", "\U0001F468\u200D\U0001F469\u200D\U0001F467"),
    ("^[\\p{RGI_Emoji}--\\q{\U0001F600}]$", "\U0001F601"),
    ("^(?:(a+)+c|(a*)b)$", "aaaaaaaaaaaaaaaab"),
    ("^(?:(?:(a?)+?)+b|(a*)c)$", "aaaaaaaaaac"),
    ("(?:(?:b??){50}a)*", "aaaaaaaaaaaaaaaaaaaa"),
    ("^\\x41\\u0042\\u{43}\\/\\.\\cJ$", "ABC/.\n"),
    ("^a\\b-\\Bb$", "a-b"),
]


def write(directory, data):
    if isinstance(data, str):
        data = data.encode("utf-8", "surrogatepass")
    name = hashlib.sha1(data).hexdigest()
    with open(os.path.join(directory, name), "wb") as f:
        f.write(data)


def load(wpt_dir, name):
    with open(os.path.join(wpt_dir, name), encoding="utf-8") as f:
        return [entry for entry in json.load(f) if isinstance(entry, dict)]


def url_parse(wpt_dir, out):
    for case in load(wpt_dir, "urltestdata.json"):
        base = case.get("base")
        write(out, case["input"] + ("\n" + base if base else ""))


# (setter, URL, value): a special URL made a file URL that the parser reads back
# differently (url_invariants.h, file_url_as_reparsed).
SETTER_SEEDS = [
    (0, "ws://localhost/a?q#f", "file"),
    (0, "wss://example.co/C|", "file:"),
    (0, "https://localhost/z|/b", "file"),
]


def url_setters(wpt_dir, out):
    for selector, href, value in SETTER_SEEDS:
        write(out, bytes([selector]) + (href + "\n" + value).encode("utf-8"))
    urls = [c["href"] for c in load(wpt_dir, "urltestdata.json") if "href" in c]
    values = [c["input"] for c in load(wpt_dir, "urltestdata.json")]
    values += ["", "8080", "user", "p@ss", "example.com:81", "/a/../b", "?q", "#f", "[::1]"]
    for i, href in enumerate(urls):
        for k in range(2):
            value = values[(7 * i + k) % len(values)]
            selector = (i + k * 4) % SETTERS
            write(out, bytes([selector]) + (href + "\n" + value).encode("utf-8", "surrogatepass"))


def components_as_string(init):
    """A constructor string for a URLPatternInit, near enough to seed with."""
    text = ""
    if "protocol" in init:
        text += init["protocol"] + "://"
    elif "hostname" in init:
        text += "https://"
    text += init.get("hostname", "")
    if "port" in init:
        text += ":" + init["port"]
    text += init.get("pathname", "")
    if "search" in init:
        text += "?" + init["search"]
    if "hash" in init:
        text += "#" + init["hash"]
    return text


def urlpattern(wpt_dir, out):
    for case in load(wpt_dir, "urlpatterntestdata.json"):
        args = case.get("pattern", [])
        if not args:
            continue
        pattern = args[0] if isinstance(args[0], str) else components_as_string(args[0])
        base = args[1] if len(args) > 1 and isinstance(args[1], str) else None
        options = next((a for a in args[1:] if isinstance(a, dict)), {})
        flags = (1 if options.get("ignoreCase") else 0) | (2 if base is not None else 0)
        inputs = case.get("inputs", [])
        address = ""
        if inputs and isinstance(inputs[0], str):
            address = inputs[0]
        elif inputs and isinstance(inputs[0], dict):
            address = components_as_string(inputs[0])
        text = pattern + "\n" + address + ("\n" + base if base is not None else "")
        write(out, bytes([flags]) + text.encode("utf-8", "surrogatepass"))


def regexp(wpt_dir, out):
    for source, subject in REGEXP_SEEDS:
        write(out, b"\x00" + (source + "\n" + subject).encode("utf-8"))
        write(out, b"\x01" + (source + "\n" + subject.upper()).encode("utf-8"))
    # The custom regular expressions of the URL Pattern data, as their groups hold them.
    for case in load(wpt_dir, "urlpatterntestdata.json"):
        for text in strings_in(case.get("pattern", [])):
            for group in re.findall(r"\(([^()]*)\)", text):
                write(out, b"\x00" + (group + "\nabc/123").encode("utf-8", "surrogatepass"))


def strings_in(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, list):
        for item in value:
            yield from strings_in(item)
    elif isinstance(value, dict):
        for item in value.values():
            yield from strings_in(item)


def z85(wpt_dir, out):
    for text in ["HelloWorld", "", "00000", "%nSc0", "#####", "0123456789abcdefghij",
                 "Hell\"World", "x"]:
        write(out, text)


# Bridge messages as the message channel carries them, and as calls on the call scheme
# (address, header lines, an empty line, the body).
BRIDGE_MESSAGES = [
    '{"cmd":"plugin:app|name","callback":1,"error":2,"payload":{},"key":"0123456789abcdefghij","origin":"https://trade.tallowick.com"}',
    '{"cmd":"plugin:image|from_bytes","callback":4294967295,"error":0,"payload":[0,255,7],"raw":true,"key":"k","origin":"null"}',
    '{"cmd":"c","callback":1,"error":2,"options":{"headers":{"X-A":"b"},"callSchemeBlocked":true},"key":"k","origin":"o"}',
    '{"cmd":"","callback":-1}',
    "tallowick-bridge://localhost/plugin%3Apath%7Cjoin\nContent-Type: application/json\n"
    "Tallowick-Callback: 1\nTallowick-Error: 2\nTallowick-Launch-Key: 0123456789abcdefghij\n"
    "Origin: https://trade.tallowick.com\n\n{\"paths\":[\"a\",\"..\"]}",
    "tallowick-bridge://localhost/x\nContent-Type: application/octet-stream\n"
    "Tallowick-Callback: 4294967296\n\n\x00\xff",
]


def bridge_message(wpt_dir, out):
    for message in BRIDGE_MESSAGES:
        write(out, message.encode("latin-1"))


TARGETS = {
    "bridge_message": bridge_message,
    "z85": z85,
    "url_parse": url_parse,
    "url_setters": url_setters,
    "urlpattern": urlpattern,
    "regexp": regexp,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--wpt-dir", required=True)
    parser.add_argument("--out-dir", required=True)
    parser.add_argument("targets", nargs="*", default=sorted(TARGETS))
    args = parser.parse_args()
    for target in args.targets:
        if target not in TARGETS:
            print(f"no seeds for {target}: add them to {__file__}")
            continue
        directory = os.path.join(args.out_dir, target)
        os.makedirs(directory, exist_ok=True)
        TARGETS[target](args.wpt_dir, directory)
        print(f"{target}: {len(os.listdir(directory))} seeds in {directory}")


if __name__ == "__main__":
    main()
