#!/bin/sh
# Builds the portable part (shell/url, config, shell/core, src without a port) with clang
# and libc++ instead of GCC and libstdc++, the nearest this machine gets to Apple's
# toolchain, and runs its unit tests: code that only builds with GNU's libraries fails
# here. Tree: build-libcxx/ (or $1).
set -eu
cd "$(dirname "$0")/.."
tree="${1:-build-libcxx}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
cmake -S . -B "$tree" -G Ninja -DTALLOWICK_PORT=none -DTALLOWICK_WERROR=ON \
  -DTALLOWICK_BUILD_BENCHMARKS=OFF \
  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DCMAKE_CXX_FLAGS="-stdlib=libc++" -DCMAKE_EXE_LINKER_FLAGS="-stdlib=libc++" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1" \
  -DTALLOWICK_GTEST_SOURCE_DIR=/usr/src/googletest
cmake --build "$tree"
# Each test program once, whole (as the sanitized run does): a process per case costs
# more than the cases.
python3 scripts/run_unit_binaries.py "$tree" --jobs "${TALLOWICK_PORTABLE_JOBS:-$(nproc)}"
