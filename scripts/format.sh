#!/bin/sh
# The C, C++ and Objective-C++ sources' formatting (.clang-format, with clang-format 16).
#
#   scripts/format.sh          # check: lists what differs and fails if anything does
#   scripts/format.sh --fix    # format every source in place
set -eu
cd "$(dirname "$0")/.."
files=$(git ls-files '*.c' '*.cpp' '*.h' '*.mm')
if [ "${1:-}" = "--fix" ]; then
  # shellcheck disable=SC2086
  exec clang-format-16 -i $files
fi
# In batches across the processors: one clang-format over every file takes seconds.
# shellcheck disable=SC2086
if ! printf '%s\n' $files | xargs -P "$(nproc)" -n 32 clang-format-16 --dry-run --Werror; then
  echo "Formatting differs from .clang-format: run scripts/format.sh --fix" >&2
  exit 1
fi
