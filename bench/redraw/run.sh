#!/usr/bin/env bash
# How quickly the wizard's X window is redrawn once uncovered while it waits
# on the modem (during an upload), against xterm redrawing an idle window
# over the same seconds; and against the goal of 100 ms. Builds nothing:
#
#   bench/redraw/run.sh [--rounds N] BUILD
#
# BUILD is a build folder with the program and the test helpers of
# tests/e2e (scripts/bench uses build/release). Needs root: the walk runs
# the wizard and the simulated modem in network namespaces of their own.
#
# How. tests/e2e/redraw-x11.sh walks the real wizard on a private Xvfb to a
# 16 MiB upload through a relay that holds each datagram 1 ms each way, and
# covers and uncovers its window --rounds times (21), a second apart, while
# the upload runs. As those covers begin, xterm (showing a file, idle, on a
# private Xvfb of its own) is covered and uncovered as many times, a
# second apart too. The same watcher (e2e-redraw-watch) measures both, from
# the uncovering to the first read-back that matches the picture before
# (for the wizard, the headless rendering of the page; for xterm, its own
# picture). Round K pairs the wizard's cover K with xterm's; the figures
# are the median of the per-round ratios with the spread, as in the other
# benchmarks, and the RESULT lines feed scripts/bench's table.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=../../scripts/lib/xvfb.sh
. "$root/scripts/lib/xvfb.sh"

rounds=21
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    -*) echo "redraw bench: unknown option $1" >&2; exit 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
[ "${#args[@]}" -eq 1 ] || { echo "usage: bench/redraw/run.sh [--rounds N] BUILD" >&2; exit 2; }
build=$(realpath "${args[0]}")
command -v xterm >/dev/null || { echo "redraw bench: xterm is not installed (scripts/setup)" >&2; exit 2; }
[ "$(id -u)" = 0 ] || { echo "redraw bench: needs root, for the network namespaces" >&2; exit 2; }

work=$(mktemp -d /tmp/uw-redraw-bench.XXXXXX)
xvfb="" term=""
cleanup() {
  set +e
  for p in $term $xvfb; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# The peer: xterm at 80 x 24 with a file's text, on a display of its own.
xvfb_start "$work" "" -screen 0 1024x768x24 || { echo "redraw bench: no Xvfb for xterm" >&2; exit 1; }
DISPLAY=$display xterm -geometry 80x24+40+40 -title uw-bench-peer -hold -e cat /etc/os-release \
  >"$work/xterm.log" 2>&1 &
term=$!
peer_window=$(DISPLAY=$display xvfb_window '^uw-bench-peer$' 20) || { echo "redraw bench: xterm showed no window" >&2; exit 1; }
peer_watch="$build/tests/e2e/e2e-redraw-watch --display $display --window $peer_window --reference self \
  --label xterm --cycles $rounds --spacing-ms 1000 --limit-ms 2000"

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) CPUs)"
bash "$root/tests/e2e/redraw-x11.sh" --exe "$build/app/upgrade-wizard" --sim "$build/tools/modem-sim/modem-sim" \
  --references "$build/tests/e2e/e2e-page-references" --watch "$build/tests/e2e/e2e-redraw-watch" \
  --relay "$build/tests/e2e/e2e-delay-relay" --size $((16 << 20)) --upload-cycles "$rounds" --spacing-ms 1000 \
  --on-upload "$peer_watch >$work/peer.log 2>&1" >"$work/walk.log" 2>&1 ||
  { cat "$work/walk.log" "$work/peer.log" >&2 2>/dev/null; echo "redraw bench: the walk failed" >&2; exit 1; }
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
grep -h "cycle" "$work/walk.log" "$work/peer.log" | grep -E "^(upload|xterm) "

# "LABEL cycle K: redrawn MS ms after uncovering ..." -> K MS
times() { sed -n "s/^$1 cycle \([0-9]*\): redrawn \([0-9.]*\) ms.*/\1 \2/p" "$2"; }
times upload "$work/walk.log" >"$work/ours"
times xterm "$work/peer.log" >"$work/peer"
awk -v rounds="$rounds" -f "$root/bench/common/RoundStats.awk" -f <(printf '%s\n' '
  function row(label, peer, list, goal,    m, a, n, s) {
    m = quantile(list, 0.5); n = sort(list, a); s = spread(list, m)
    printf "%-44s %6.2f (%.2f-%.2f, +-%.1f%%, median +-%.1f%%) over %d rounds\n", label " vs " peer, m, a[1], a[n], s,
      median_interval(list, m), n
    printf "RESULT|%s|wizard|%s|%.3f|%.3f|%.3f|%.1f|%d|%s|-|%.1f\n", label, peer, m, a[1], a[n], s, n, goal,
      median_interval(list, m)
  }
  FILENAME ~ /ours$/ { ours[$1] = $2; next }
  { peer[$1] = $2 }
  END {
    for (k = 1; k <= rounds; ++k) {
      if (!(k in ours) || !(k in peer) || peer[k] <= 0) continue
      ratios = ratios " " ours[k] / peer[k]; goal = goal " " ours[k] / 100; mine = mine " " ours[k]; theirs = theirs " " peer[k]
    }
    printf "redraw after uncovering (ms): wizard during the upload %.1f, xterm idle %.1f (medians)\n",
      quantile(mine, 0.5), quantile(theirs, 0.5)
    row("X11 redraw while waiting (ms)", "xterm idle", ratios, "-")
    row("X11 redraw while waiting (ms)", "100 ms", goal, "<=1")
  }') "$work/ours" "$work/peer"
