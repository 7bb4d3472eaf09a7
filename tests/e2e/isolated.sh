#!/bin/sh
# Runs one end-to-end test program (the rest of the command line) so that it shares no
# port, no X display and no URL-opener stand-in with another one:
# - where it may (as root), in a network namespace of its own whose only interface is its
#   own loopback: every test program serves the trading origin on the same port, and none
#   can reach another's servers, or anything but itself. X servers there are told apart by
#   their sockets' names alone, so that two of them (each in its own network) may take the
#   same display number: each test program also sees, in a mount namespace of its own, a
#   folder of X sockets of its own (/tmp/.X11-unix, where WebKit's sandboxed processes
#   find the display) and of compiled keymaps (/var/lib/xkb, where an X server writes its
#   keymap under its display number while it starts; a Wayland compositor's socket is in
#   a runtime folder of its own, which needs nothing here). The folder of the opener stand-in
#   ($2), whose path is fixed in the test builds, is its own copy too: a test may hide the
#   opener or take its execute bit; another does not see it;
# - elsewhere, holding the lock file $1: the test builds' trading origin has a port fixed
#   when they are built, so the test programs take turns on it, one at a time. Whatever
#   else a test serves binds a port that the kernel picks (harness.TradingServer(port=0)).
set -eu
lock=$1
opener=$2
shift 2
if unshare --net --mount true 2>/dev/null; then
  export TALLOWICK_E2E_NETWORK=private
  exec unshare --net --mount --propagation private -- sh -c '
    set -eu
    opener=$1
    shift
    ip link set lo up
    mkdir -p /tmp/.X11-unix
    mount -t tmpfs -o mode=1777,size=1m tallowick-e2e-x11 /tmp/.X11-unix
    # A folder of its own, holding what it held.
    private() {
      copy=$(mktemp -d)
      cp -a "$1"/. "$copy"
      mount -t tmpfs -o "mode=$2,size=8m" tallowick-e2e "$1"
      cp -a "$copy"/. "$1"
      rm -rf "$copy"
    }
    if [ -d /var/lib/xkb ]; then private /var/lib/xkb 755; fi
    private "$opener" 755
    exec "$@"' isolated.sh "$opener" "$@"
fi
export TALLOWICK_E2E_NETWORK=shared
exec flock "$lock" "$@"
