#!/usr/bin/env bash
# The real wizard keeps its X window painted while it waits: the window is
# covered and uncovered during the probe's two-second pause and during an
# upload of 8 MiB slowed by a delaying relay, and each time the uncovered
# window must show the headless rendering of the same page again while the
# program still waits: within a second, when the pause lasts two and the
# upload over sixteen (e2e-redraw-watch measures from the uncovering to the
# first read-back that matches, and prints it; how quick is not judged
# here, as a busy machine stretches it: bench/redraw measures it). First,
# with the program stopped, the uncovered window must stay unpainted: the X
# server keeps no copy of it, so what is measured is the program's own
# redraw. Ends by checking the image the modem stored byte for byte.
#
# The wizard runs in the "pc" namespace and the modem in the "modem"
# namespace of scripts/lib/netns.sh; the relay sits in the modem's
# namespace at 10.1.1.1:69 and hands the datagrams to the modem's TFTP
# service on its loopback, each held DELAY ms each way.
#
# usage: redraw-x11.sh --exe WIZARD --sim MODEM_SIM --references PAGE_REFERENCES
#                      --watch REDRAW_WATCH --relay DELAY_RELAY
#                      [--size BYTES] [--delay MS] [--shots DIR] [--dpi N]
#                      [--upload-cycles N] [--spacing-ms MS] [--on-upload COMMAND]
# --dpi sets Xft.dpi in the display's resource database (the root window's
# RESOURCE_MANAGER, which xrdb -merge sets on a desktop) and draws the
# references at that dpi's scale: the window must be the 96-dpi layout that
# many times larger, and its pages the headless ones at that scale.
# --upload-cycles (3) covers during the upload, --spacing-ms (3000) apart;
# --on-upload runs COMMAND (a shell command) in the background as the
# upload's covers begin: the redraw benchmark (bench/redraw) measures its
# peer there, over the same seconds. A private Xvfb is started. Needs root
# (namespaces). On failure the references and the read-backs that failed
# are copied to --shots.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=../../scripts/lib/netns.sh
. "$root/scripts/lib/netns.sh"
# shellcheck source=../../scripts/lib/xvfb.sh
. "$root/scripts/lib/xvfb.sh"

exe="" sim="" references="" watch="" relay="" shots="" size=$((8 * 1024 * 1024)) delay=1 suffix="r$$" dpi=96
upload_cycles=3 spacing_ms=3000 on_upload=""
while [ $# -gt 0 ]; do
  case "$1" in
    --exe) exe=$2; shift 2 ;;
    --sim) sim=$2; shift 2 ;;
    --references) references=$2; shift 2 ;;
    --watch) watch=$2; shift 2 ;;
    --relay) relay=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --delay) delay=$2; shift 2 ;;
    --shots) shots=$2; shift 2 ;;
    --dpi) dpi=$2; shift 2 ;;
    --upload-cycles) upload_cycles=$2; shift 2 ;;
    --spacing-ms) spacing_ms=$2; shift 2 ;;
    --on-upload) on_upload=$2; shift 2 ;;
    *) echo "redraw-x11: unknown option $1" >&2; exit 2 ;;
  esac
done
for program in "$exe" "$sim" "$references" "$watch" "$relay"; do
  [ -x "$program" ] || { echo "redraw-x11: not a program: '$program'" >&2; exit 2; }
done
[ "$size" -ge $((8 * 1024 * 1024)) ] || { echo "redraw-x11: --size must be 8 MiB or more" >&2; exit 2; }
exe=$(realpath "$exe") sim=$(realpath "$sim") references=$(realpath "$references")
watch=$(realpath "$watch") relay=$(realpath "$relay")

work=$(mktemp -d /tmp/uw-redraw.XXXXXX)
wizard="" modem="" relay_pid="" xvfb=""
cleanup() {
  for p in $wizard $relay_pid $modem $xvfb; do
    kill -CONT "$p" 2>/dev/null || true
    kill "$p" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  netns_down
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "redraw-x11: $*" >&2
  for log in sim relay references wizard; do
    [ -s "$work/$log.log" ] && sed "s/^/  $log: /" "$work/$log.log" >&2
  done
  if [ -n "$shots" ]; then
    mkdir -p "$shots"
    cp "$work"/ref/*.ppm "$work"/shots/*.ppm "$shots"/ 2>/dev/null || true
    echo "redraw-x11: references and read-backs in $shots" >&2
  fi
  exit 1
}
wait_for_file() {  # wait_for_file PATH TENTHS
  for _ in $(seq "$2"); do [ -e "$1" ] && return 0; sleep 0.1; done
  return 1
}

NETNS_PC="uw-pc-$suffix" NETNS_MODEM="uw-modem-$suffix" netns_down
ip link del "uwp$suffix" 2>/dev/null || true
netns_up "$suffix"

mkdir -p "$work/pc" "$work/bin" "$work/run" "$work/state" "$work/ref" "$work/store" "$work/shots"
chmod 700 "$work/run"
# The program reads the firmware beside itself: a copy of it with its firmware.
cp "$exe" "$work/bin/"
head -c "$size" /dev/urandom > "$work/bin/VIDorud.bin"
head -c 65536 /dev/urandom > "$work/ref/VIDorud.bin"

# The modem's TFTP service takes a free port, reached only through the relay.
ip netns exec "$NETNS_MODEM" "$sim" --greeting upgrade-due --tftp-port 0 --store "$work/store" \
  --ready-file "$work/ready" --port-file "$work/ports" >"$work/sim.log" 2>&1 &
modem=$!
wait_for_file "$work/ready" 100 || fail "the simulated modem did not start"
tftp_port=$(awk '$1 == "tftp" { print $2 }' "$work/ports")
ip netns exec "$NETNS_MODEM" "$relay" "$tftp_port" "$delay" "$work/relay-ready" >"$work/relay.log" 2>&1 &
relay_pid=$!
wait_for_file "$work/relay-ready" 100 || fail "the relay did not start"

# The headless walk against the same modem; its small upload is then removed
# so that the stored image checked at the end is the X11 walk's.
scale=$(awk -v dpi="$dpi" 'BEGIN { printf "%g", dpi / 96 }')
ip netns exec "$NETNS_PC" env -u DISPLAY UW_SCALE="$scale" sh -c 'cd "$1" && exec "$2" "$1"' refs "$work/ref" "$references" \
  >"$work/references.log" 2>&1 || fail "the headless walk failed"
wait_for_file "$work/store/VIDorud.bin" 50 || fail "the headless walk's upload was not stored"
rm -f "$work/store/VIDorud.bin"
read -r _ next_x next_y < <(grep '^next ' "$work/ref/layout.txt") || fail "layout.txt names no Next button"
read -r _ bar_x bar_y bar_w bar_h < <(grep '^bar ' "$work/ref/layout.txt") || fail "layout.txt names no bar"

# -noreset: the resource database set below must outlive its setter's
# connection (a server reset when the last client goes clears it).
# The screen grows with the dpi, as a real one at that dpi is larger: the
# whole window must be on it to be read back.
xvfb_start "$work" "$NETNS_PC" -noreset -screen 0 "$((1024 * dpi / 96))x$((768 * dpi / 96))x24" ||
  fail "no X server the wizard's namespace can reach"
export DISPLAY=$display
# The resource database as xrdb -merge leaves it on a desktop's display.
if [ "$dpi" != 96 ]; then
  xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s\n' "$dpi")" ||
    fail "could not set Xft.dpi on the display"
fi

ip netns exec "$NETNS_PC" env DISPLAY="$display" PATH="/usr/bin:/bin" XDG_RUNTIME_DIR="$work/run" \
  XDG_STATE_HOME="$work/state" sh -c 'cd "$1" && exec "$2"' walk "$work/pc" "$work/bin/$(basename "$exe")" \
  >"$work/wizard.log" 2>&1 &
wizard=$!

win=$(xvfb_window "^Orvane Vexmor Firmware Upgrade Software$" 10) || fail "the wizard window did not appear"
# The window is the references' size: the layout at the display's scale.
read -r want_w want_h < <(awk 'NR == 1 { next } NF == 2 { print; exit }' "$work/ref/welcome.ppm")
geometry=$(xvfb_window_size "$win" "$want_w $want_h" 5) || fail "the window is $geometry, not $want_w $want_h"
echo "window $geometry at $dpi dpi"

# Redrawn during the wait, not after it: well inside the pause's two
# seconds, at any scale.
limit_ms=1000

# The pages are e2e-page-references' pictures, by name: a new page on this
# walk needs one there and a watcher here (docs/NAMING.md, "Adding a page").
watcher() {  # watcher PAGE LABEL [OPTIONS...]
  local page=$1 label=$2
  shift 2
  "$watch" --display "$display" --window "$win" --reference "$work/ref/$page.ppm" --label "$label" \
    --save "$work/shots" --limit-ms "$limit_ms" "$@"
}
next() { xdotool mousemove --window "$win" "$next_x" "$next_y" click 1; }

# Idle on the welcome page, stopped and then running.
watcher welcome idle --cycles 1 --stop "$wizard" || fail "the idle window was not redrawn as it should be"

next
watcher connection connection || fail "the connection page did not show"

# The probe: the pause page is looked for from the click on, then covered.
watcher pause pause --cycles 1 --wait-ms 5000 &
watching=$!
next
wait "$watching" || fail "the window was not redrawn in time during the probe's pause"

watcher result result || fail "the result page did not show"

# The upload: three covers, 3 s apart (--upload-cycles, --spacing-ms),
# while the bar moves on; the relay's delay alone makes an upload of 8 MiB
# last over 16 s.
watcher transfer upload --bar "$bar_x,$bar_y,$bar_w,$bar_h" --cycles "$upload_cycles" --spacing-ms "$spacing_ms" \
  --wait-ms 5000 &
watching=$!
next
started=$(date +%s%N)
peer=""
if [ -n "$on_upload" ]; then bash -c "$on_upload" & peer=$!; fi
wait "$watching" || fail "the window was not redrawn in time during the upload"
[ -z "$peer" ] || wait "$peer" || fail "the command run beside the upload failed"

wait_for_file "$work/store/VIDorud.bin" 1200 || fail "the modem stored no firmware"
ms=$((($(date +%s%N) - started) / 1000000))
watcher after after || fail "the page after the upload did not show"
want=$(sha256sum < "$work/bin/VIDorud.bin" | cut -d' ' -f1)
got=$(sha256sum < "$work/store/VIDorud.bin" | cut -d' ' -f1)
[ "$want" = "$got" ] || fail "stored image $got differs from VIDorud.bin $want"
echo "upload of $size bytes through the relay took about $ms ms"
echo "firmware verified"
