#!/bin/sh
# Shows what the desktop shell does without the real trading site: builds a demo variant
# of the program whose trading origin is a local stand-in site (tools/demo/, served over
# HTTPS on 127.0.0.1 with a certificate the demo build trusts for that host only), then
# starts both. Without a display it runs on a virtual X server and saves a screenshot.
#
#   ./scripts/demo.sh                      # with a display: use the window, quit to end
#   ./scripts/demo.sh --screenshot FILE    # save a picture of the window to FILE and end
#
# The demo build lives in build-demo/; the shipped build (build/) is not touched.
set -eu
cd "$(dirname "$0")/.."
port=47500
./scripts/install-deps.sh --demo

tree=build-demo
tls=$tree/tls
if [ ! -f $tls/certificate.pem ] || [ ! -f $tls/certificate-key.pem ]; then
  mkdir -p $tls
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 3650 \
    -keyout $tls/certificate-key.pem -out $tls/certificate.pem \
    -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 2>/dev/null
fi
launcher=""
if command -v ccache >/dev/null 2>&1; then
  launcher="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
fi
# shellcheck disable=SC2086
cmake -S . -B $tree -G Ninja $launcher \
  -DTALLOWICK_TRADING_ORIGIN=https://127.0.0.1:$port \
  -DTALLOWICK_TEST_CERTIFICATE="$PWD/$tls/certificate.pem" \
  -DTALLOWICK_BUILD_TESTS=OFF -DTALLOWICK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build $tree --target tallowick
echo "Starting the demo: Tallowick opens the stand-in site https://127.0.0.1:$port"
exec python3 tools/demo/run_demo.py --program $tree/src/tallowick --tls $tls --port $port \
  --state $tree/state "$@"
