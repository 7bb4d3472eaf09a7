#!/bin/sh
# Installs what is needed, builds the program and starts it. Without a display it
# runs under a virtual X server (xvfb-run).
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build --target tallowick
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/src/tallowick
else
  exec xvfb-run -a ./build/src/tallowick
fi
