#!/bin/sh
# The compile check must fail on a port file with a type error: a copy of window.mm
# passes it as it is, and fails once the window's title is given as a C++ string where
# AppKit takes an NSString.
#   check_catches_type_error.sh <source tree> <scratch folder>
set -eu
root="$1"
scratch="$2"
rm -rf "$scratch"
mkdir -p "$scratch"
copy="$scratch/window.mm"
cp "$root/shell/cocoa/window.mm" "$copy"

if ! "$root/scripts/check-cocoa.sh" "$copy" > "$scratch/clean.log" 2>&1; then
  cat "$scratch/clean.log"
  echo "FAIL: the unchanged copy of window.mm does not pass the check" >&2
  exit 1
fi

good='\[window setTitle:ns_string(options.title)\];'
bad='[window setTitle:options.title];'
if ! grep -q "$good" "$copy"; then
  echo "FAIL: window.mm no longer sets the title as this test expects; update the test" >&2
  exit 1
fi
sed -i "s/$good/$bad/" "$copy"

if "$root/scripts/check-cocoa.sh" "$copy" > "$scratch/broken.log" 2>&1; then
  echo "FAIL: the check passed a copy of window.mm with a type error" >&2
  exit 1
fi
if ! grep -q "window.mm:[0-9]*:[0-9]*: error: .*NSString" "$scratch/broken.log"; then
  cat "$scratch/broken.log"
  echo "FAIL: the check failed, but not on the type error" >&2
  exit 1
fi
echo "the check caught the type error:"
grep "error:" "$scratch/broken.log" | head -3
