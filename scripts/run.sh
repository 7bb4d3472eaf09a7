#!/bin/sh
# Installs what building and running need, builds the program as it ships (build-release/,
# without tests or benchmarks) and starts it. Without a display it runs under a virtual X
# server (xvfb-run).
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
tree=build-release
cmake -S . -B $tree -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTALLOWICK_BUILD_TESTS=OFF -DTALLOWICK_BUILD_BENCHMARKS=OFF
cmake --build $tree --target tallowick
origin=$(sed -n 's/^TALLOWICK_TRADING_ORIGIN:[A-Z]*=//p' $tree/CMakeCache.txt)
echo "Starting Tallowick: it opens $origin (set when it was built: TALLOWICK_TRADING_ORIGIN)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./$tree/src/tallowick
else
  exec xvfb-run -a ./$tree/src/tallowick
fi
