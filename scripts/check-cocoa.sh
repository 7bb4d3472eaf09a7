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

export compiler includes
printf '%s\n' "$@" | xargs -P "${TALLOWICK_COCOA_CHECK_JOBS:-$(nproc)}" -I{} sh -c '
  # shellcheck disable=SC2086
  if ! "$compiler" -x objective-c++ -fobjc-arc -fobjc-runtime=macosx-11.0 -fblocks \
      -std=c++2b -stdlib=libc++ -fsyntax-only -Wall -Wextra -Werror $includes "$1"; then
    echo "check-cocoa: $1 does not compile" >&2
    exit 1
  fi' check-cocoa {} || exit 1
