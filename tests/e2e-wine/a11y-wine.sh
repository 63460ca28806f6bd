#!/usr/bin/env bash
# A screen reader's walk of the real Windows program under Wine: the test
# client (--client, a11y-client.exe), another process, gets the window's
# accessible object through AccessibleObjectFromWindow and walks it on each
# page, finds the texts and buttons by name and role, and moves on with the
# buttons' and radio items' default actions, as a reader's user does:
#   welcome      the page's title texts; Next: a default button with Alt+N
#                and "Press"; the hidden Back is not in the tree
#   connection   the radio items; checking "Custom IP Address:" shows the
#                address box, named after it, empty and focused; what is
#                typed (xdotool) is its value; Ethernet checked again; Next,
#                which is unavailable while the probe runs
#   result       the modem is due; Next
#   transfer     the progress bar's value, a percentage; the upload stalls
#                (the modem stops answering) and its error box is a dialog
#                with a text and an OK button, whose default action closes it
# Meanwhile a reader's out-of-context event hook (the client's listen) must
# hear the page changes (reorder), focus, state and value changes, and the
# box's dialog start.
# The wizard runs in the "pc" namespace and the simulated modem (the Linux
# build) at 10.1.1.1 in the "modem" namespace of scripts/lib/netns.sh, in a
# fresh Wine prefix and a private Xvfb.
#
# usage: a11y-wine.sh --exe WIZARD.EXE --client A11Y-CLIENT.EXE --sim MODEM_SIM [--ns SUFFIX]
# Needs root (namespaces).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../e2e/walk-x11.sh
. "$here/../e2e/walk-x11.sh"

exe="" client="" sim="" suffix="a$$"
while [ $# -gt 0 ]; do
  case "$1" in
    --exe) exe=$2; shift 2 ;;
    --client) client=$2; shift 2 ;;
    --sim) sim=$2; shift 2 ;;
    --ns) suffix=$2; shift 2 ;;
    *) echo "a11y-wine: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -f "$exe" ] && [ -f "$client" ] || { echo "a11y-wine: --exe and --client must name Windows programs" >&2; exit 2; }
[ -x "$sim" ] || { echo "a11y-wine: missing the Linux build's modem-sim '$sim'" >&2; exit 2; }
[ "$(id -u)" = 0 ] || { echo "a11y-wine: needs root, for the network namespaces" >&2; exit 2; }
command -v wine >/dev/null && command -v wineserver >/dev/null || { echo "a11y-wine: Wine is not installed" >&2; exit 2; }
exe=$(realpath "$exe") client=$(realpath "$client") sim=$(realpath "$sim")

walk_setup a11y-wine "$suffix"
wine_cleanup() {
  [ -z "${WINEPREFIX:-}" ] || { wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; }
  walk_cleanup
}
trap wine_cleanup EXIT
walk_display
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
ip netns exec "$NETNS_PC" wineserver -p
ip netns exec "$NETNS_PC" wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot failed: $(cat "$work/wineboot.log")"

walk_case "$work/a11y"
# 4 MiB in 1 KiB blocks: the modem falls silent half-way, so the bar stays.
head -c $((4 << 20)) /dev/urandom > "$walk_dir/bin/VIDorud.bin"
ip netns exec "$NETNS_MODEM" "$sim" --address 10.1.1.1 --greeting upgrade-due --tftp-fault silent-after=2048 \
  --store "$walk_dir/store" --ready-file "$work/ready" >"$work/sim.log" 2>&1 &
modem=$!
walk_wait_for "$work/ready" 50 || fail "the simulated modem did not start"
ip netns exec "$NETNS_PC" env DISPLAY="$DISPLAY" sh -c 'cd "$1" && exec wine "$2"' walk "$walk_dir/pc" "$(walk_exe)" \
  >"$walk_dir/wizard.log" 2>&1 &
wizard=$!
walk_window

# reader ARGS: the client's answer, without Wine's carriage returns.
reader() {
  ip netns exec "$NETNS_PC" env DISPLAY="$DISPLAY" wine "$client" "$@" 2>>"$work/client.log" | tr -d '\r'
  return "${PIPESTATUS[0]}"
}
# expect ROLE NAME [STATE] [SECONDS]: the element's line, once it is there.
expect() {
  local line
  line=$(reader wait "$@") || fail "no $1 \"$2\"${3:+ ($3)} in the tree: $(cat "$work/client.log")"
  echo "  $line" >&2
  echo "$line"
}
field() { echo "$1" | cut -d'|' -f"$2"; }
act() { reader "$@" >/dev/null || fail "the default action of \"${*: -1}\" failed: $(cat "$work/client.log")"; }
absent() {
  local tree
  tree=$(reader dump) || fail "the tree could not be read: $(cat "$work/client.log")"
  if echo "$tree" | grep -qE "$1"; then fail "$2: $(echo "$tree" | grep -E "$1")"; fi
}

# A reader's hook hears the events of the whole walk.
ip netns exec "$NETNS_PC" env DISPLAY="$DISPLAY" wine "$client" listen 200 2>>"$work/client.log" |
  sed -u 's/\r$//' >"$work/events" &
listener=$!
for _ in $(seq 100); do grep -q '^listening$' "$work/events" 2>/dev/null && break; sleep 0.1; done
grep -q '^listening$' "$work/events" || fail "the client's event hook did not start: $(cat "$work/client.log")"

echo "== welcome" >&2
expect client "Orvane Vexmor Firmware Upgrade Software" >/dev/null
expect text "Welcome" >/dev/null
expect text "Vexmor 318K Firmware Upgrade Software" >/dev/null
next=$(expect button "Next >" default)
[ "$(field "$next" 5)|$(field "$next" 6)" = "Alt+N|Press" ] || fail "Next has no Alt+N and Press: $next"
expect button "Cancel" >/dev/null
absent '^button\|< Back\|' "the hidden Back button is in the tree"
act do "Next >"

echo "== connection" >&2
expect text "Select your connection" >/dev/null
expect radio "Ethernet  (Blue Cable)" >/dev/null
back=$(expect button "< Back")
[ "$(field "$back" 5)" = "Alt+B" ] || fail "Back has no Alt+B: $back"
absent '^edit\|' "the hidden address box is in the tree"
act do "Custom IP Address:"
expect radio "Custom IP Address:" checked >/dev/null
expect edit "Custom IP Address:" focused >/dev/null
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
xdotool type --delay 40 10.1.1.77
# The keys reach the wizard through Wine's queue: its value is read until
# it holds them all (a busy machine can take a while).
for _ in $(seq 40); do
  edit=$(reader wait edit "Custom IP Address:") || fail "the address box left the tree: $(cat "$work/client.log")"
  [ "$(field "$edit" 3)" = 10.1.1.77 ] && break
  sleep 0.25
done
echo "  $edit" >&2
[ "$(field "$edit" 3)" = 10.1.1.77 ] || fail "the address box's value is not what was typed: $edit"
act do "Ethernet  (Blue Cable)"
expect radio "Ethernet  (Blue Cable)" checked >/dev/null
# Next is unavailable only while the probe runs (about 2 s): the client looks
# for it in the process that pressed Next, as a new Wine process may take
# longer than that to start when other Wine tests run beside this one.
line=$(reader do "Next >" wait button "Next >" unavailable 5) ||
  fail "no button \"Next >\" (unavailable) in the tree after Next: $(cat "$work/client.log")"
echo "  $line" >&2

echo "== result" >&2
expect text "Important" "" 20 >/dev/null
act do "Next >"

echo "== transfer" >&2
expect text "Performing Upgrade" "" 10 >/dev/null
bar=$(expect progress "Please Wait")
[[ "$(field "$bar" 3)" =~ ^[0-9]+%$ ]] || fail "the progress bar's value is not a percentage: $bar"
box=$(reader --box wait button OK "" 90) || fail "no error box after the stalled upload: $(cat "$work/client.log")"
echo "  box: $box" >&2
tree=$(reader --box dump) || fail "the box's tree could not be read"
echo "$tree" | sed 's/^/  box: /' >&2
echo "$tree" | head -n1 | grep -q '^dialog|' || fail "the box is no dialog: $(echo "$tree" | head -n1)"
echo "$tree" | grep -q '^text|.' || fail "the box has no text"
reader --box do OK >/dev/null || fail "OK's default action failed: $(cat "$work/client.log")"
for _ in $(seq 50); do reader --box dump >/dev/null 2>&1 || break; sleep 0.1; done
if reader --box dump >/dev/null 2>&1; then fail "the box stayed after OK's default action"; fi
# heard EVENT: the hook heard at least one EVENT of the wizard's windows.
heard() { grep -q "^$1 " "$work/events" || fail "the reader's hook heard no $1 event: $(sort "$work/events" | uniq -c)"; }
heard reorder      # the pages
heard focus        # the radio items, the address box
heard statechange  # checked items, Next unavailable while probing
heard valuechange  # the typed address, the progress bar
heard dialogstart  # the error box
echo "events heard: $(grep -v '^listening$' "$work/events" | cut -d' ' -f1 | sort | uniq -c | tr -s ' \n' ' ')" >&2
kill "$listener" 2>/dev/null || true
echo "screen reader walk: every page read, the actions done, the events heard"
