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
# Without --display a private Xvfb is started. Needs root (namespaces).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=../../scripts/lib/netns.sh
. "$root/scripts/lib/netns.sh"

exe="" sim="" custom="" shots="" display="" suffix="w$$" size=1048576
while [ $# -gt 0 ]; do
  case "$1" in
    --exe) exe=$2; shift 2 ;;
    --sim) sim=$2; shift 2 ;;
    --custom) custom=$2; shift 2 ;;
    --shots) shots=$2; shift 2 ;;
    --display) display=$2; shift 2 ;;
    --ns) suffix=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    *) echo "walk-x11: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -x "$exe" ] && [ -x "$sim" ] || { echo "walk-x11: --exe and --sim must name programs" >&2; exit 2; }
exe=$(realpath "$exe") sim=$(realpath "$sim")
[ -z "$shots" ] || { mkdir -p "$shots"; shots=$(realpath "$shots"); }
case "$custom" in ""|10.1.1.*) ;; *) echo "walk-x11: --custom must lie in 10.1.1.0/24" >&2; exit 2 ;; esac

work=$(mktemp -d /tmp/uw-walk.XXXXXX)
wizard="" modem="" xvfb=""
cleanup() {
  for p in $wizard $modem $xvfb; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  netns_down
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "walk-x11: $*" >&2
  [ -f "$work/sim.log" ] && sed 's/^/  modem: /' "$work/sim.log" >&2
  exit 1
}

# Stale namespaces of an earlier run with the same suffix go first.
NETNS_PC="uw-pc-$suffix" NETNS_MODEM="uw-modem-$suffix" netns_down
ip link del "uwp$suffix" 2>/dev/null || true
netns_up "$suffix"

address=10.1.1.1
if [ -n "$custom" ]; then
  ip -n "$NETNS_MODEM" addr add "$custom/24" dev "uwm$suffix"
  address=$custom
fi

mkdir -p "$work/pc" "$work/bin" "$work/store"
head -c "$size" /dev/urandom > "$work/pc/VIDorud.bin"
cat > "$work/bin/restart.exe" <<'SCRIPT'
#!/bin/sh
# Stands in for the restart program: notes that the wizard started it.
echo "restart.exe started by the wizard" > "$UW_WALK_WORK/restart-ran"
SCRIPT
chmod +x "$work/bin/restart.exe"

ip netns exec "$NETNS_MODEM" "$sim" --address "$address" --greeting upgrade-due \
  --store "$work/store" --ready-file "$work/ready" >"$work/sim.log" 2>&1 &
modem=$!
for _ in $(seq 100); do [ -e "$work/ready" ] && break; sleep 0.05; done
[ -e "$work/ready" ] || fail "the simulated modem did not start"

if [ -z "$display" ]; then
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  display=":$(head -n1 "$work/display")"
fi
export DISPLAY=$display

ip netns exec "$NETNS_PC" env DISPLAY="$display" PATH="$work/bin:/usr/bin:/bin" UW_WALK_WORK="$work" \
  sh -c 'cd "$1" && exec "$2"' walk "$work/pc" "$exe" >"$work/wizard.log" 2>&1 &
wizard=$!

win=""
for _ in $(seq 100); do
  win=$(xdotool search --name "Orvane Vexmor Firmware Upgrade Software" 2>/dev/null | head -n1 || true)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || fail "the wizard window did not appear: $(cat "$work/wizard.log")"
sleep 0.7

n=0
shot() {
  [ -n "$shots" ] || return 0
  n=$((n + 1))
  import -window "$win" "$shots/$(printf %d "$n")-$1.png"
}
# Button centres in the window (bar at 538, 25 high): Back 289, Next 366,
# Cancel and Finish 451, each 75 wide.
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; }
next() { click 403 550; }
finish() { click 488 550; }

shot welcome
next
sleep 0.7
shot connection
if [ -n "$custom" ]; then
  click 30 298  # the "Custom IP Address:" item: the address box shows, focused
  sleep 0.5
  xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  xdotool type --delay 40 "$custom"
  sleep 0.5
  shot custom-address
fi
next
sleep 3.5  # Connect, the two-second pause, Disconnect
shot result
next
sleep 0.15  # the transfer page shows at once; the upload is still running
shot transfer
for _ in $(seq 600); do [ -e "$work/store/VIDorud.bin" ] && break; sleep 0.1; done
[ -e "$work/store/VIDorud.bin" ] || fail "the modem stored no firmware"
sleep 1
shot final
finish
for _ in $(seq 50); do kill -0 "$wizard" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$wizard" 2>/dev/null; then fail "the wizard did not end on Finish"; fi
wizard=""
[ -e "$work/restart-ran" ] || fail "Finish did not start restart.exe"

want=$(sha256sum < "$work/pc/VIDorud.bin" | cut -d' ' -f1)
got=$(sha256sum < "$work/store/VIDorud.bin" | cut -d' ' -f1)
[ "$want" = "$got" ] || fail "stored image $got differs from VIDorud.bin $want"
echo "modem stored VIDorud.bin at $address: sha256 $got"
echo "firmware verified"
