#!/bin/sh
# Installs what is needed, then checks everything (this is what CI runs):
#   0. the sources' formatting (scripts/format.sh);
#   1. the build, with compiler warnings as errors, and the whole test suite (the tree of
#      stage 2 builds in the background meanwhile), the macOS port's compile check
#      (scripts/check-cocoa.sh) among its tests;
#   2. the unit tests again, built with clang, AddressSanitizer and
#      UndefinedBehaviorSanitizer in the checking tree (build-check), with the fuzz targets;
#   3. each fuzz target for a short while ($TALLOWICK_FUZZ_SECONDS, default 60), as many
#      at once as there are processors;
#   4. the portable part built with clang and libc++ (scripts/portable_core.sh) and its
#      unit tests, in the background from stage 1 on;
#   5. the program built as without X11's development files (scripts/without_x11.sh), in
#      the background from stage 1 on.
# Each stage runs as many jobs at once as there are processors (nproc): the end-to-end
# tests each run in a network, on a display (X11, and for some files also Wayland) and
# with buses of their own.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --test
jobs=$(nproc)

echo "== 0. Formatting"
./scripts/format.sh

echo "== 1. Build (warnings are errors) and every test"
# Through the compiler cache, the end-to-end tests' own builds of the program (beside
# build/, at the same depth) reuse build/'s objects: only what reads the build-time
# settings is compiled again.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
# Without debugging information (-g) it builds a fifth faster; nothing here needs it.
cmake -S . -B build -G Ninja -DTALLOWICK_WERROR=ON \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"
cmake --build build
# The checking tree of stage 2 builds meanwhile, at the lowest priority: the end-to-end
# tests mostly wait for windows and pages, and leave the processors idle.
nice -n 19 ./scripts/fuzz.sh --build-tree > build/check-tree.log 2>&1 &
check_tree=$!
nice -n 19 ./scripts/portable_core.sh > build/portable-core.log 2>&1 &
portable_core=$!
nice -n 19 ./scripts/without_x11.sh > build/without-x11.log 2>&1 &
without_x11=$!
tests=0
ctest --test-dir build -j"$jobs" --output-on-failure || tests=$?
checking=0
wait $check_tree || checking=$?
[ $tests -eq 0 ] || exit $tests

echo "== 2. Unit tests under AddressSanitizer and UndefinedBehaviorSanitizer (clang)"
if [ $checking -ne 0 ]; then
  cat build/check-tree.log
  echo "building the checking tree failed (build/check-tree.log)" >&2
  exit 1
fi
# Each test program once, whole: a sanitized process per case would cost minutes.
python3 scripts/run_unit_binaries.py build-check --jobs "$jobs"

echo "== 3. Fuzz targets, ${TALLOWICK_FUZZ_SECONDS:-60} s each"
TALLOWICK_FUZZ_JOBS="$jobs" ./scripts/fuzz.sh "${TALLOWICK_FUZZ_SECONDS:-60}"

echo "== 4. The portable part with clang and libc++, and its unit tests"
if ! wait $portable_core; then
  cat build/portable-core.log
  echo "the portable part failed with clang and libc++ (build/portable-core.log)" >&2
  exit 1
fi

echo "== 5. The program built without X11"
if ! wait $without_x11; then
  cat build/without-x11.log
  echo "the program failed to build without X11 (build/without-x11.log)" >&2
  exit 1
fi
