#!/usr/bin/env bash
# Walks the real wizard in an X display as a person would, with xdotool
# clicks and typing only, against the simulated modem. The wizard runs in
# the "pc" namespace and the modem in the "modem" namespace of
# scripts/lib/netns.sh, so no address the wizard reaches for can leave them;
# the X display is reached through its socket file. Succeeds when the modem
# stored exactly the bytes of "VIDorud.bin" and Finish started restart.exe.
#
# usage: walk-x11.sh --exe WIZARD --sim MODEM_SIM [--custom 10.1.1.N]
#                    [--shots DIR] [--display :N] [--ns SUFFIX] [--size BYTES]
#                    [--box-check] [--in-place]
# Without --display a private Xvfb is started. Needs root (namespaces).
# --in-place walks an installed command where it is (WIZARD may be a link
# to the program, as /usr/bin/upgrade-wizard is): no copy in bin/, and the
# firmware sent must be the VIDorud.bin beside the program it runs.
# --box-check runs a window manager (openbox) on the private display and
# first presses Next with VIDorud.bin away: the error box shows, stays above
# the window when its caption is clicked, and takes the Enter that follows;
# then the file is put back and the upgrade goes on.
#
# Sourced, it only defines the steps of a walk (walk_* and a few helpers),
# which tests/e2e-wine/walk-wine.sh puts together for the Windows program
# under Wine. The steps share these variables: exe, sim, shots (the
# screenshot folder, or empty), work (the run's folder), walk_dir (the
# current walk's folder in it, with pc/ the wizard's working folder, which
# holds a VIDorud.bin that must never be sent; bin/ the program's folder: a
# copy of the program, its VIDorud.bin and restart.exe; store/ the modem's;
# run/ and state/ the session's runtime and state folders, so no other walk
# counts as a copy already running), wizard, modem, xvfb (the processes
# started), win (the wizard's window).
set -euo pipefail
walk_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../../scripts/lib/netns.sh
. "$walk_root/scripts/lib/netns.sh"
# shellcheck source=../../scripts/lib/xvfb.sh
. "$walk_root/scripts/lib/xvfb.sh"

# walk_setup NAME SUFFIX: the run's folder, removed on exit with all the
# walk started, and the two namespaces, named with SUFFIX. NAME heads the
# messages.
walk_setup() {
  walk_name=$1
  work=$(mktemp -d "/tmp/uw-$1.XXXXXX")
  walk_dir=$work wizard="" modem="" xvfb="" n=0
  trap walk_cleanup EXIT
  # Stale namespaces of an earlier run with the same suffix go first.
  NETNS_PC="uw-pc-$2" NETNS_MODEM="uw-modem-$2" netns_down
  ip link del "uwp$2" 2>/dev/null || true
  netns_up "$2"
  walk_link="uwm$2"
}

walk_cleanup() {
  for p in $wizard $modem ${wm:-} $xvfb; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  netns_down
  rm -rf "$work"
}

fail() {
  echo "$walk_name: $*" >&2
  [ -f "$work/sim.log" ] && sed 's/^/  modem: /' "$work/sim.log" >&2
  exit 1
}

walk_wait_for() {  # walk_wait_for PATH TENTHS: whether PATH is there in time
  for _ in $(seq "$2"); do [ -e "$1" ] && return 0; sleep 0.1; done
  return 1
}

# walk_case DIR: the folders of a walk (see above).
walk_case() {
  walk_dir=$1
  mkdir -p "$walk_dir/pc" "$walk_dir/bin" "$walk_dir/store" "$walk_dir/run" "$walk_dir/state"
  chmod 700 "$walk_dir/run"
  # The wizard reads the firmware beside itself, never from where it is
  # started: this one must not reach the modem.
  head -c 1000 /dev/zero | tr '\0' 'w' > "$walk_dir/pc/VIDorud.bin"
  [ -n "${walk_in_place:-}" ] || cp "$exe" "$walk_dir/bin/"
}

# The program as the walk starts it: its copy in bin/, or itself in place.
walk_exe() {
  if [ -n "${walk_in_place:-}" ]; then echo "$exe"; else echo "$walk_dir/bin/$(basename "$exe")"; fi
}

# The firmware the modem must store: bin/VIDorud.bin, or in place the one
# beside the program.
walk_firmware() {
  if [ -n "${walk_in_place:-}" ]; then echo "$(dirname "$(realpath "$exe")")/VIDorud.bin"
  else echo "$walk_dir/bin/VIDorud.bin"; fi
}

walk_address() {  # walk_address A: A becomes one of the modem's addresses too
  ip -n "$NETNS_MODEM" addr replace "$1/24" dev "$walk_link"
}

# walk_modem GREETING ADDRESS: the simulated modem at ADDRESS, storing in
# this walk's store/, in place of the one before.
walk_modem() {
  walk_modem_stop
  rm -f "$work/ready"
  ip netns exec "$NETNS_MODEM" "$sim" --address "$2" --greeting "$1" \
    --store "$walk_dir/store" --ready-file "$work/ready" >"$work/sim.log" 2>&1 &
  modem=$!
  walk_wait_for "$work/ready" 50 || fail "the simulated modem did not start"
}

walk_modem_stop() {
  [ -n "$modem" ] || return 0
  kill "$modem" 2>/dev/null || true
  wait "$modem" 2>/dev/null || true
  modem=""
}

# walk_display [:N]: the X display to walk in; without one, a private Xvfb.
walk_display() {
  local display=${1:-}
  if [ -z "$display" ]; then
    xvfb_start "$work" "$NETNS_PC" -screen 0 1024x768x24 || fail "no X server the wizard's namespace can reach"
  fi
  export DISPLAY=$display
}

# walk_start_wizard: the wizard in the "pc" namespace, in pc/, with bin/
# first on its PATH. walk-wine.sh starts it under Wine instead.
walk_start_wizard() {
  ip netns exec "$NETNS_PC" env DISPLAY="$DISPLAY" PATH="$walk_dir/bin:/usr/bin:/bin" \
    XDG_RUNTIME_DIR="$walk_dir/run" XDG_STATE_HOME="$walk_dir/state" \
    sh -c 'cd "$1" && exec "$2"' walk "$walk_dir/pc" "$(walk_exe)" >"$walk_dir/wizard.log" 2>&1 &
  wizard=$!
}

walk_window() {  # sets win, once the wizard's window shows
  # Up to a minute: a fresh Wine server starts its desktop first, which
  # took over 20 s once while other Wine tests ran beside it.
  win=$(xvfb_window "Orvane Vexmor Firmware Upgrade Software" 60) ||
    fail "the wizard window did not appear: $(cat "$walk_dir/wizard.log")"
}

shot() {
  [ -n "$shots" ] || return 0
  n=$((n + 1))
  import -window "$win" "$shots/$(printf %d "$n")-$1.png"
}
# The walk knows pages by the clicks that lead to them and buttons by their
# place: a new page must be added here too (docs/NAMING.md, "Adding a page").
# Button centres in the window (bar at 538, 25 high): Back 289, Next 366,
# Cancel and Finish 451, each 75 wide.
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; }
next() { click 403 550; }
finish() { click 488 550; }  # or Cancel, where it shows instead

# walk_page NAME SECONDS: the page NAME shows within SECONDS. Here the walk
# waits that long and takes a screenshot; walk-wine.sh checks the page
# instead, as soon as it shows.
walk_page() {
  sleep "$2"
  shot "$1"
}

# walk_to_result [ADDRESS]: from the welcome page through the probe to its
# result, with ADDRESS typed into the custom address box when given.
walk_to_result() {
  walk_page welcome 0.7
  next
  walk_page connection 0.7
  if [ -n "${1:-}" ]; then
    click 30 298  # the "Custom IP Address:" item: the address box shows, focused
    sleep 0.5
    xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
    xdotool type --delay 40 "$1"
    walk_page custom-address 0.5
  fi
  next
  walk_page result 3.5  # Connect, the two-second pause, Disconnect
}

# walk_upgrade: from the result page through the upload to the last page,
# and Finish.
walk_upgrade() {
  next
  walk_page transfer 0.15  # the transfer page shows at once; the upload is still running
  walk_wait_for "$walk_dir/store/VIDorud.bin" 600 || fail "the modem stored no firmware"
  walk_page final 1
  finish
  walk_ended
}

walk_ended() {  # the wizard has ended, once its last button was clicked
  for _ in $(seq 50); do kill -0 "$wizard" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$wizard" 2>/dev/null; then fail "the wizard did not end"; fi
  wait "$wizard" 2>/dev/null || true
  wizard=""
}

# walk_verify ADDRESS: Finish started bin/restart.exe (which writes
# restart-ran beside itself), and the modem stored the firmware as it is.
walk_verify() {
  walk_wait_for "$walk_dir/bin/restart-ran" 50 || fail "Finish did not start restart.exe"
  local want got
  want=$(sha256sum < "$(walk_firmware)" | cut -d' ' -f1)
  got=$(sha256sum < "$walk_dir/store/VIDorud.bin" | cut -d' ' -f1)
  [ "$want" = "$got" ] || fail "stored image $got differs from VIDorud.bin $want"
  echo "modem stored VIDorud.bin at $1: sha256 $got"
}

# walk_window_manager: openbox on the display, once it manages the screen.
walk_window_manager() {
  openbox --sm-disable >"$work/wm.log" 2>&1 &
  wm=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    sleep 0.1
  done
  fail "the window manager did not start: $(cat "$work/wm.log")"
}

# walk_box_check: Next with the firmware away shows the error box; a click
# on the window's caption leaves the box on top, and Enter closes it.
walk_box_check() {
  mv "$walk_dir/bin/VIDorud.bin" "$walk_dir/bin/VIDorud.bin.away"
  next
  local box=""
  for _ in $(seq 100); do
    box=$(xdotool search --name "^Orvane Vexmor Firmware Upgrade Software$" 2>/dev/null | grep -vx "$win" | head -n1 || true)
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || fail "no error box showed for the missing firmware"
  [ -z "$shots" ] || import -window root "$shots/error-box-screen.png"
  xdotool mousemove --window "$win" 150 -8 click 1  # the caption, above the client area
  sleep 0.5
  # The window manager's stacking, bottom to top: the box is above the window.
  local stack above
  stack=$(xprop -root _NET_CLIENT_LIST_STACKING | grep -oE "0x[0-9a-f]+" | while read -r id; do printf '%d\n' "$id"; done)
  above=$(echo "$stack" | grep -nxE "$box|$win" | tail -n1 | cut -d: -f2)
  [ "$above" = "$box" ] || fail "the error box fell behind the window when its caption was clicked"
  xdotool key Return
  for _ in $(seq 50); do
    xdotool search --name "^Orvane Vexmor Firmware Upgrade Software$" 2>/dev/null | grep -qvx "$win" || break
    sleep 0.1
  done
  if xdotool search --name "^Orvane Vexmor Firmware Upgrade Software$" 2>/dev/null | grep -qvx "$win"; then
    fail "Enter did not close the error box"
  fi
  [ -z "$(ls -A "$walk_dir/store")" ] || fail "the modem stored something although the firmware was missing"
  mv "$walk_dir/bin/VIDorud.bin.away" "$walk_dir/bin/VIDorud.bin"
}

walk_x11_main() {
  exe="" sim="" shots="" walk_in_place=""
  local custom="" display="" suffix="w$$" size=1048576 box_check=0
  while [ $# -gt 0 ]; do
    case "$1" in
      --exe) exe=$2; shift 2 ;;
      --sim) sim=$2; shift 2 ;;
      --custom) custom=$2; shift 2 ;;
      --shots) shots=$2; shift 2 ;;
      --display) display=$2; shift 2 ;;
      --ns) suffix=$2; shift 2 ;;
      --size) size=$2; shift 2 ;;
      --box-check) box_check=1; shift ;;
      --in-place) walk_in_place=1; shift ;;
      *) echo "walk-x11: unknown option $1" >&2; exit 2 ;;
    esac
  done
  [ -x "$exe" ] && [ -x "$sim" ] || { echo "walk-x11: --exe and --sim must name programs" >&2; exit 2; }
  # In place the command is kept as given: a link must stay a link.
  if [ -n "${walk_in_place:-}" ]; then exe=$(realpath -s "$exe"); else exe=$(realpath "$exe"); fi
  sim=$(realpath "$sim")
  [ -z "$shots" ] || { mkdir -p "$shots"; shots=$(realpath "$shots"); }
  case "$custom" in ""|10.1.1.*) ;; *) echo "walk-x11: --custom must lie in 10.1.1.0/24" >&2; exit 2 ;; esac

  walk_setup walk-x11 "$suffix"
  local address=10.1.1.1
  if [ -n "$custom" ]; then
    walk_address "$custom"
    address=$custom
  fi
  walk_case "$work"
  if [ -n "${walk_in_place:-}" ]; then
    [ -f "$(walk_firmware)" ] || fail "no VIDorud.bin beside the installed program"
  else
    head -c "$size" /dev/urandom > "$walk_dir/bin/VIDorud.bin"
  fi
  cat > "$walk_dir/bin/restart.exe" <<'SCRIPT'
#!/bin/sh
# Stands in for the restart program: notes that the wizard started it.
echo "restart.exe started by the wizard" > "$(dirname "$0")/restart-ran"
SCRIPT
  chmod +x "$walk_dir/bin/restart.exe"

  walk_modem upgrade-due "$address"
  walk_display "$display"
  [ "$box_check" = 0 ] || walk_window_manager
  walk_start_wizard
  walk_window
  walk_to_result "$custom"
  [ "$box_check" = 0 ] || walk_box_check
  walk_upgrade
  walk_verify "$address"
  echo "firmware verified"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then walk_x11_main "$@"; fi
