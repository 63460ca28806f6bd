#!/usr/bin/env bash
# The Windows program under Wine at a display scale: the prefix's LogPixels
# set to the dpi, as the Display control panel sets it. The window's client
# area must be the 96-dpi layout times dpi / 96, the welcome page must show
# the Linux headless rendering at that scale (tests/app/scaled-pages), and a
# click at the scaled place of Next must reach the button: the connection
# page shows as rendered at that scale too. Compared as the Wine walks
# compare (e2e-page-compare: exact, or one level off in a channel). The
# program takes the prefix's system colours: the prefix gets the classic
# scheme the headless pages use (from the Linux build's e2e-colour-pages).
#
# The program never gets past the connection page, so it opens no socket;
# all the same, the run is in a network namespace of its own with nothing
# but loopback, Xvfb and Wine's server with it.
#
# usage: scale-wine.sh --exe WIZARD.EXE --compare PAGE_COMPARE --dpi N
#          --colour-pages COLOUR_PAGES [--failed DIR]
# Needs root (the namespace).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=../../scripts/lib/xvfb.sh
. "$root/scripts/lib/xvfb.sh"
if [ -z "${UW_SCALE_WINE_NETNS:-}" ]; then
  [ "$(id -u)" = 0 ] || { echo "scale-wine: needs root, for the network namespace" >&2; exit 2; }
  mkdir -p /tmp/.X11-unix
  exec unshare --net --mount env UW_SCALE_WINE_NETNS=1 bash "$0" "$@"
fi
ip link set lo up
# The X server's socket folder of its own. An X server in another network
# namespace does not see the others' abstract sockets, so it takes a display
# number in use and replaces that server's socket file, and removes it when
# it ends: the other server's clients outside can no longer reach it.
mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix

exe="" compare="" dpi="" colour_pages="" failed=""
while [ $# -gt 0 ]; do
  case "$1" in
    --exe) exe=$2; shift 2 ;;
    --compare) compare=$2; shift 2 ;;
    --dpi) dpi=$2; shift 2 ;;
    --colour-pages) colour_pages=$2; shift 2 ;;
    --failed) failed=$2; shift 2 ;;
    *) echo "scale-wine: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -f "$exe" ] && [ -x "$compare" ] && [ -x "$colour_pages" ] && [ -n "$dpi" ] || {
  echo "scale-wine: --exe, --compare and --colour-pages (the Linux build's e2e-page-compare and" \
    "e2e-colour-pages) and --dpi are needed" >&2
  exit 2
}
exe=$(realpath "$exe") compare=$(realpath "$compare")
references="$root/tests/app/scaled-pages/$dpi"
[ -f "$references/Welcome.png" ] || { echo "scale-wine: no references for $dpi dpi in $references" >&2; exit 2; }

work=$(mktemp -d /tmp/uw-scale-wine.XXXXXX)
xvfb="" wizard=""
cleanup() {
  [ -z "${WINEPREFIX:-}" ] || { wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; }
  for p in $wizard $xvfb; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "scale-wine: $*" >&2
  if [ -n "$failed" ]; then
    mkdir -p "$failed"
    cp "$work"/*.ppm "$failed"/ 2>/dev/null || true
    echo "scale-wine: pictures in $failed" >&2
  fi
  exit 1
}

display=""
xvfb_start "$work" "" -screen 0 "$((1024 * dpi / 96))x$((768 * dpi / 96))x24" || fail "Xvfb did not start"
export DISPLAY=$display

export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX" "$work/pc"
wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot failed: $(cat "$work/wineboot.log")"
wine reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d "$dpi" /f >"$work/reg.log" 2>&1 ||
  fail "could not set LogPixels: $(cat "$work/reg.log")"
mkdir -p "$work/schemes"
(cd "$work/schemes" && "$(realpath "$colour_pages")" "$work/schemes") >"$work/schemes.log" 2>&1 ||
  fail "e2e-colour-pages failed: $(cat "$work/schemes.log")"
wine regedit /S "$(winepath -w "$work/schemes/classic.reg")" || fail "regedit failed"
# The server reads the colours (and the dpi) when it starts.
wineserver -k || true
wineserver -w || true

(cd "$work/pc" && exec wine "$exe") >"$work/wizard.log" 2>&1 &
wizard=$!
win=$(xvfb_window "^Orvane Vexmor Firmware Upgrade Software$" 30) ||
  fail "the wizard window did not appear: $(cat "$work/wizard.log")"

# The client area: Wine's X window for it is the one xdotool finds.
convert "$references/Welcome.png" -depth 8 "ppm:$work/welcome-reference.ppm"
want=$(convert "$references/Welcome.png" -format '%w %h' info:)
geometry=$(xvfb_window_size "$win" "$want" 5) || fail "the client area is $geometry, not $want"
echo "client area $geometry at $dpi dpi"

# page NAME REFERENCE: waits for the window to show the page.
page() {
  local verdict=""
  convert "$2" -depth 8 "ppm:$work/$1-reference.ppm"
  for _ in $(seq 50); do
    import -window "$win" -depth 8 "ppm:$work/$1.ppm" 2>/dev/null || true
    verdict=$("$compare" "$work/$1.ppm" "$work/$1-reference.ppm" 2>&1) && { echo "$1: $verdict"; return 0; }
    sleep 0.2
  done
  fail "the $1 page differs from its rendering at $dpi dpi: $verdict"
}
page welcome "$references/Welcome.png"

# Next's centre in the 96-dpi layout, where a user at this scale points.
next_x=$(( (403 * dpi + 48) / 96 )) next_y=$(( (550 * dpi + 48) / 96 ))
xdotool mousemove --window "$win" "$next_x" "$next_y" click 1
# The pointer rests on Next, which the rendering shows without hover.
xdotool mousemove --window "$win" 2 2
page connection "$references/Connection.png"
echo "clicked Next at $next_x,$next_y"
