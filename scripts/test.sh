#!/bin/sh
# Installs what is needed, then checks everything (this is what CI runs):
#   0. the sources' formatting (scripts/format.sh);
#   1. the build, with compiler warnings as errors, and the whole test suite, the macOS
#      port's compile check (scripts/check-cocoa.sh) among its tests;
#   2. the unit tests again, built with clang, AddressSanitizer and
#      UndefinedBehaviorSanitizer in the checking tree (build-check), with the fuzz targets;
#   3. each fuzz target for a while ($TALLOWICK_FUZZ_SECONDS of its own processor time,
#      default 60), all at once;
#   4. the portable part built with clang and libc++ (scripts/portable_core.sh) and its
#      unit tests;
#   5. the program built as without X11's development files (scripts/without_x11.sh).
# Stages 2 to 5 need nothing of stage 1's tests: they run beside them, at a lower
# priority, and use what the end-to-end tests leave idle while those wait for windows
# and pages; their output follows stage 1's. Each stage runs as many jobs at once as
# there are processors (nproc): the end-to-end tests each run in a network, on a display
# (X11, and for some files also Wayland) and with buses of their own.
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
# Stages 2 and 3, one after the other, and stages 4 and 5, each beside stage 1's tests.
fuzz_seconds=${TALLOWICK_FUZZ_SECONDS:-60}
checks() {
  nice -n 19 ./scripts/fuzz.sh --build-tree > build/check-tree.log 2>&1 || {
    cat build/check-tree.log
    echo "building the checking tree failed (build/check-tree.log)" >&2
    return 1
  }
  echo "== 2. Unit tests under AddressSanitizer and UndefinedBehaviorSanitizer (clang)"
  # Each test program once, whole: a sanitized process per case would cost minutes.
  sanitized=0
  nice -n 19 python3 scripts/run_unit_binaries.py build-check --jobs "$jobs" || sanitized=$?
  echo "== 3. Fuzz targets, $fuzz_seconds s of processor time each"
  targets=$(wc -l < build-check/fuzz/targets.txt)
  # At fuzz.sh's own priority (nice 10), not the lowest: libFuzzer's bound on one input
  # (10 s) is on the clock, and a fuzzer given next to nothing would call slow inputs hangs.
  TALLOWICK_FUZZ_JOBS="$targets" ./scripts/fuzz.sh "$fuzz_seconds" || return $?
  return $sanitized
}
checks > build/checks.log 2>&1 &
checking=$!
nice -n 19 ./scripts/portable_core.sh > build/portable-core.log 2>&1 &
portable_core=$!
nice -n 19 ./scripts/without_x11.sh > build/without-x11.log 2>&1 &
without_x11=$!
tests=0
ctest --test-dir build -j"$jobs" --output-on-failure || tests=$?
status=0
wait $checking || status=$?
cat build/checks.log
echo "== 4. The portable part with clang and libc++, and its unit tests"
if ! wait $portable_core; then
  cat build/portable-core.log
  echo "the portable part failed with clang and libc++ (build/portable-core.log)" >&2
  status=1
fi
echo "== 5. The program built without X11"
if ! wait $without_x11; then
  cat build/without-x11.log
  echo "the program failed to build without X11 (build/without-x11.log)" >&2
  status=1
fi
[ $tests -eq 0 ] || exit $tests
exit $status
