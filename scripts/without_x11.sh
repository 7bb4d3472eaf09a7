#!/bin/sh
# Builds the program with the GTK port as on a machine without X11's development files
# (TALLOWICK_X11=OFF: libX11 is not looked for, and including any X11 header stops the
# build), so that X11 stays optional. Tree: build-no-x11/ (or $1); the compiler cache
# shares every object that does not depend on it with build/.
set -eu
cd "$(dirname "$0")/.."
tree="${1:-build-no-x11}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
cmake -S . -B "$tree" -G Ninja -DTALLOWICK_X11=OFF -DTALLOWICK_WERROR=ON \
  -DTALLOWICK_BUILD_TESTS=OFF -DTALLOWICK_BUILD_BENCHMARKS=OFF \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"
cmake --build "$tree" --target tallowick
# Nothing of libX11 is linked in directly (GTK itself may still load it).
if readelf -d "$tree/src/tallowick" | grep -q 'NEEDED.*libX11'; then
  echo "$tree/src/tallowick links libX11 although it was built without X11" >&2
  exit 1
fi
