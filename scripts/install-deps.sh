#!/bin/sh
# Installs the Debian packages Tallowick Desktop needs (as root, or through sudo), for one
# purpose:
#   scripts/install-deps.sh           # building and running the program (scripts/run.sh,
#                                     # and making the Debian package)
#   scripts/install-deps.sh --demo    # and the demo's stand-in site (scripts/demo.sh)
#   scripts/install-deps.sh --test    # and everything the tests, benchmarks and checks use
#                                     # (scripts/test.sh), with the page libraries that the
#                                     # end-to-end tests serve and the TypeScript compiler
#                                     # that checks the page API's declarations
# The page libraries are the versions and integrity hashes of
# tests/e2e/npm/package-lock.json, from the npm registry into tests/e2e/npm/node_modules
# (npm ci checks each hash). Idempotent: packages already present are skipped, and the
# libraries are installed again only when the lock file has changed since they were. The
# tests themselves never install anything.
set -eu
cd "$(dirname "$0")/.."
purpose="${1:-run}"
case "$purpose" in
  run | --demo | --test) ;;
  *)
    echo "usage: $0 [--demo | --test]" >&2
    exit 2
    ;;
esac

# Building the program, running it (xdg-utils opens outside links; without a display
# scripts/run.sh runs it under xvfb-run) and making its Debian package (dpkg-shlibdeps).
packages="
  g++ cmake ninja-build pkg-config
  libgtk-4-dev libwebkitgtk-6.0-dev libx11-dev libicu-dev nlohmann-json3-dev
  xdg-utils xvfb xauth dpkg-dev
"
# The demo: its site's server and certificate, its own session bus, and its screenshot.
if [ "$purpose" != run ]; then
  packages="$packages python3 openssl dbus xdotool imagemagick"
fi
# Tests, benchmarks, sanitizer and fuzz builds, the portable part with clang and libc++,
# the formatting and packaging checks, and the tools the end-to-end tests drive the
# window and the desktop with (window manager, Wayland compositor, buses, portals).
if [ "$purpose" = --test ]; then
  packages="$packages
    ccache libgtest-dev libgmock-dev libbenchmark-dev
    x11-utils icnsutils librsvg2-bin openbox python3-gi weston sway grim wtype wl-clipboard
    xclip at-spi2-core libglib2.0-bin xsettingsd iproute2 util-linux
    desktop-file-utils appstream
    clang-16 libclang-rt-16-dev llvm-16 clang-format-16 libc++-16-dev libc++abi-16-dev
  "
  # npm installs the end-to-end tests' page libraries. A machine that already has npm
  # keeps it (Node.js from another distribution conflicts with Debian's npm package);
  # elsewhere Debian's npm brings Debian's Node.js with it.
  if ! command -v npm >/dev/null 2>&1; then
    packages="$packages npm"
  fi
fi

missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

if [ -n "$missing" ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  echo "Installing:$missing"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  # shellcheck disable=SC2086
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
fi

[ "$purpose" = --test ] || exit 0
libraries=tests/e2e/npm
if ! cmp -s "$libraries/package-lock.json" "$libraries/node_modules/.installed-lock.json"; then
  echo "Installing the end-to-end tests' page libraries and TypeScript ($libraries/package-lock.json)"
  (cd "$libraries" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$libraries/package-lock.json" "$libraries/node_modules/.installed-lock.json"
fi
