#!/usr/bin/env bash
# The user's colours on the real Windows program under Wine: the prefix's
# registry gets a colour scheme (e2e-colour-pages writes each as a .reg
# file, with the welcome page drawn headless in it), the program starts,
# and its window must show that page, exactly or within one level per
# channel. The schemes: user (another face, window, text and highlight), a
# high-contrast scheme's colours, and classic again.
# (Wine 8 keeps the high-contrast flag off and refuses to set it, so the
# pictures stay there; the flag's own look is tested headless.)
#
# usage: colours-wine.sh --exe WIZARD.EXE --colour-pages PROGRAM
#          --compare PROGRAM [--failed DIR] [--ns SUFFIX]
# Needs root (namespaces: the program's sockets stay in their own).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../e2e/walk-x11.sh
. "$here/../e2e/walk-x11.sh"

exe="" colour_pages="" compare="" failed="" suffix="c$$"
while [ $# -gt 0 ]; do
  case "$1" in
    --exe) exe=$2; shift 2 ;;
    --colour-pages) colour_pages=$2; shift 2 ;;
    --compare) compare=$2; shift 2 ;;
    --failed) failed=$2; shift 2 ;;
    --ns) suffix=$2; shift 2 ;;
    *) echo "colours-wine: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -f "$exe" ] || { echo "colours-wine: --exe must name the Windows program" >&2; exit 2; }
[ -x "$colour_pages" ] && [ -x "$compare" ] || { echo "colours-wine: missing the Linux build's tools" >&2; exit 2; }
[ "$(id -u)" = 0 ] || { echo "colours-wine: needs root, for the network namespaces" >&2; exit 2; }
command -v wine >/dev/null && command -v wineserver >/dev/null || { echo "colours-wine: Wine is not installed" >&2; exit 2; }
exe=$(realpath "$exe") colour_pages=$(realpath "$colour_pages") compare=$(realpath "$compare")
[ -z "$failed" ] || failed=$(realpath -m "$failed")

walk_setup colours-wine "$suffix"
wine_cleanup() {
  [ -z "${WINEPREFIX:-}" ] || { wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; }
  walk_cleanup
}
trap wine_cleanup EXIT
walk_display
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX" "$work/ref"
ip netns exec "$NETNS_PC" wineserver -p
ip netns exec "$NETNS_PC" wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot failed: $(cat "$work/wineboot.log")"
(cd "$work/ref" && "$colour_pages" "$work/ref") || fail "the headless colour pages failed"

# start_in NAME: the program, started in a prefix whose registry has the
# scheme NAME. A Wine process reads the colours once (SetSysColors from
# another process sends the others WM_SYSCOLORCHANGE, but their
# GetSysColor keeps the old colours), so each scheme gets a fresh server
# and program.
start_in() {
  # The server goes, and with it the program started before.
  wineserver -k || true; wineserver -w || true
  [ -z "$wizard" ] || { wait "$wizard" 2>/dev/null || true; wizard=""; }
  ip netns exec "$NETNS_PC" wineserver -p
  ip netns exec "$NETNS_PC" wine regedit /S "$(winepath -w "$work/ref/$1.reg")" || fail "regedit failed"
  wineserver -k || true; wineserver -w || true
  ip netns exec "$NETNS_PC" wineserver -p
  walk_case "$work/$1"
  ip netns exec "$NETNS_PC" env DISPLAY="$DISPLAY" sh -c 'cd "$1" && exec wine "$2"' walk "$walk_dir/pc" \
    "$(walk_exe)" >"$walk_dir/wizard.log" 2>&1 &
  wizard=$!
  walk_window
}

# expect_scheme NAME: the window shows the welcome page in scheme NAME.
expect_scheme() {
  local verdict="" deadline=$((SECONDS + 10))
  while :; do
    if import -window "$win" -depth 8 "ppm:$work/window.ppm" 2>/dev/null &&
       verdict=$("$compare" "$work/window.ppm" "$work/ref/$1.ppm"); then
      echo "colours $1: $verdict"
      return 0
    fi
    [ "$SECONDS" -lt "$deadline" ] || break
    sleep 0.05
  done
  if [ -n "$failed" ]; then
    mkdir -p "$failed"
    cp "$work/window.ppm" "$failed/$1-window.ppm" 2>/dev/null || true
    cp "$work/ref/$1.ppm" "$failed/$1-reference.ppm"
  fi
  fail "the window does not show the welcome page in the $1 colours: ${verdict:-no picture of the window}"
}
for scheme in user high-contrast classic; do
  start_in "$scheme"
  expect_scheme "$scheme"
done
