#!/bin/sh
# Installs what is needed, builds the program and starts it. Without a display it
# runs under a virtual X server (xvfb-run).
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build --target tallowick
origin=$(sed -n 's/^TALLOWICK_TRADING_ORIGIN:[A-Z]*=//p' build/CMakeCache.txt)
echo "Starting Tallowick: it opens $origin (set when it was built: TALLOWICK_TRADING_ORIGIN)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/src/tallowick
else
  exec xvfb-run -a ./build/src/tallowick
fi
