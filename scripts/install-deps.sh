#!/bin/sh
# Installs every Debian package needed to build, run, test and benchmark Tallowick
# Desktop (as root, or through sudo), then the page libraries that the end-to-end tests
# serve and the TypeScript compiler that checks the page API's declarations: the versions and integrity hashes of tests/e2e/npm/package-lock.json, from the npm
# registry into tests/e2e/npm/node_modules (npm ci checks each hash). Idempotent: packages
# already present are skipped, and the libraries are installed again only when the lock
# file has changed since they were. The tests themselves never install anything.
set -eu
cd "$(dirname "$0")/.."

packages="
  g++ cmake ninja-build pkg-config ccache
  libgtk-4-dev libwebkitgtk-6.0-dev libx11-dev libicu-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xdg-utils
  xvfb xauth xdotool x11-utils imagemagick icnsutils librsvg2-bin openbox python3-gi
  xclip at-spi2-core libglib2.0-bin xsettingsd iproute2 util-linux
  python3 openssl dbus openbox
  desktop-file-utils appstream dpkg-dev
  clang-16 libclang-rt-16-dev llvm-16 clang-format-16 libc++-16-dev libc++abi-16-dev
"

# npm installs the end-to-end tests' page libraries. A machine that already has npm
# keeps it (Node.js from another distribution conflicts with Debian's npm package);
# elsewhere Debian's npm brings Debian's Node.js with it.
if ! command -v npm >/dev/null 2>&1; then
  packages="$packages npm"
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

libraries=tests/e2e/npm
if ! cmp -s "$libraries/package-lock.json" "$libraries/node_modules/.installed-lock.json"; then
  echo "Installing the end-to-end tests' page libraries and TypeScript ($libraries/package-lock.json)"
  (cd "$libraries" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$libraries/package-lock.json" "$libraries/node_modules/.installed-lock.json"
fi
