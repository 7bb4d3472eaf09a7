#!/bin/sh
# Installs what is needed, then checks everything (this is what CI runs):
#   1. the build, with compiler warnings as errors, and the whole test suite;
#   2. the unit tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer;
#   3. each fuzz target for a short while ($TALLOWICK_FUZZ_SECONDS, default 60), two
#      at a time.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

echo "== 1. Build (warnings are errors) and every test"
cmake -S . -B build -G Ninja -DTALLOWICK_WERROR=ON
cmake --build build
ctest --test-dir build --output-on-failure

echo "== 2. Unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
# -O1 and line tables only (-g1) keep the tree quick to build, its reports readable.
# Warnings are not errors here: GCC's flow analysis under the sanitizers reports false
# "may be used uninitialized" inside the standard library; stage 1 holds the warnings.
cmake -S . -B build-asan -G Ninja \
  -DTALLOWICK_SANITIZE=address,undefined -DTALLOWICK_BUILD_BENCHMARKS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1"
cmake --build build-asan
ctest --test-dir build-asan -L unit -j2 --output-on-failure

echo "== 3. Fuzz targets, ${TALLOWICK_FUZZ_SECONDS:-60} s each"
TALLOWICK_FUZZ_JOBS=2 ./scripts/fuzz.sh "${TALLOWICK_FUZZ_SECONDS:-60}"
