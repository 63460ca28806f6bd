#!/usr/bin/env bash
# Runs a test program in a network namespace of its own that holds a device
# which drops connection requests without an answer: 10.1.2.1, behind a veth
# pair whose far end has no address, with a fixed neighbour entry so no ARP
# is waited for. The program finds the address in UW_DROPPING_ADDRESS.
# Nothing the program sends can leave the namespace.
#
# usage: dropping-namespace.sh [--wine] PROGRAM [ARGS...]
# --wine runs a Windows PROGRAM under Wine with a fresh prefix of its own,
# whose server starts inside the namespace: Wine's sockets are the server's
# (a server started outside would connect outside).
# Needs root (namespaces).
set -euo pipefail
if [ "${UW_DROPPING_NAMESPACE:-}" != 1 ]; then
  UW_DROPPING_NAMESPACE=1 exec unshare --net bash "$0" "$@"
fi
wine=""
if [ "${1:-}" = --wine ]; then
  wine=1
  shift
fi
ip link set lo up
ip link add uwdrop type veth peer name uwsink
ip addr add 10.1.2.2/24 dev uwdrop
ip link set uwdrop up
ip link set uwsink up
ip neigh add 10.1.2.1 lladdr 02:00:00:00:00:01 dev uwdrop nud permanent
export UW_DROPPING_ADDRESS=10.1.2.1
[ -n "$wine" ] || exec "$@"

WINEPREFIX=$(mktemp -d /tmp/uw-dropping-wine.XXXXXX)
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
wineserver -p
wineboot -i >"$WINEPREFIX/wineboot.log" 2>&1 || { cat "$WINEPREFIX/wineboot.log" >&2; exit 1; }
status=0
wine "$@" || status=$?
exit "$status"
