#!/bin/sh
# Compile check of the macOS port on a machine without macOS: every shell/cocoa/*.mm is
# compiled (syntax and types, no code generated) as Objective-C++ with ARC, against the
# core's real headers and the declarations of the Foundation, AppKit and WebKit API the
# port uses (shell/cocoa/sdk-declarations/, written from Apple's documentation; never used
# on a Mac, where the system's frameworks serve). Blocks are on, as they always are on
# Apple's platforms.
#   scripts/check-cocoa.sh [file.mm...]   (default: every shell/cocoa/*.mm)
# Files are checked in parallel ($TALLOWICK_COCOA_CHECK_JOBS, default nproc). Exits
# non-zero when any file fails, after trying them all.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
compiler="${TALLOWICK_COCOA_CHECK_CXX:-clang++-16}"

includes="-I$root/shell/cocoa/sdk-declarations -I$root/shell/cocoa"
for dir in $(find "$root/shell/core" "$root/shell/url" "$root/config" -type d | sort); do
  includes="$includes -I$dir"
done

if [ "$#" -eq 0 ]; then
  set -- "$root"/shell/cocoa/*.mm
fi

flags="-fobjc-arc -fobjc-runtime=macosx-11.0 -fblocks -std=c++2b -stdlib=libc++ -Wall -Wextra -Werror"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# For several files, the standard library's and the core's headers that they include are
# parsed once, into a precompiled header that every file's check loads: those headers are
# most of each file's time. The port's own headers (shell/cocoa) stay out of it, so each
# file still has to include what it uses of them.
precompiled=""
core_header() {
  find "$root/shell/core" "$root/shell/url" "$root/config" -name "$1" -print -quit
}
if [ "$#" -gt 2 ]; then
  {
    grep -h '^#include <' "$@" | grep -v '<\(AppKit\|Foundation\|WebKit\)/' | sort -u
    for header in $(sed -n 's/^#include "\(.*\)"$/\1/p' "$@" | sort -u); do
      if [ -n "$(core_header "$header")" ]; then echo "#include \"$header\""; fi
    done
  } > "$scratch/prefix.h"
  # shellcheck disable=SC2086
  if ! "$compiler" -x objective-c++-header $flags -fpch-instantiate-templates $includes \
      "$scratch/prefix.h" -o "$scratch/prefix.pch"; then
    echo "check-cocoa: the headers the port includes do not compile:" >&2
    cat "$scratch/prefix.h" >&2
    exit 1
  fi
  precompiled="-include-pch $scratch/prefix.pch"
fi

export compiler includes flags precompiled
status=0
printf '%s\n' "$@" | xargs -P "${TALLOWICK_COCOA_CHECK_JOBS:-$(nproc)}" -I{} sh -c '
  # shellcheck disable=SC2086
  if ! "$compiler" -x objective-c++ $flags -fsyntax-only $precompiled $includes "$1"; then
    echo "check-cocoa: $1 does not compile" >&2
    exit 1
  fi' check-cocoa {} || status=1
exit $status
