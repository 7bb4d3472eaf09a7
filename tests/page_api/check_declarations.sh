#!/bin/sh
# Compiles data/shell-bridge.d.ts and usage.ts (a page script written against it, with the
# misuses the declarations must refuse) with the pinned TypeScript compiler.
#
#   check_declarations.sh <source folder>
set -eu
source=$1
tsc="$source/tests/e2e/npm/node_modules/typescript/bin/tsc"
if [ ! -f "$tsc" ]; then
  echo "TypeScript is not installed in $source/tests/e2e/npm/node_modules: run scripts/install-deps.sh --test" >&2
  exit 1
fi
exec node "$tsc" --project "$source/tests/page_api/tsconfig.json"
