#!/usr/bin/env bash
# Start-up of the Linux program on Xvfb against peers that show a window:
# xclock and xterm when installed (scripts/setup installs them), and
# trivial-x11-window (one window that fills two rectangles: the floor any X
# program stands on). Builds nothing:
#
#   bench/startup/run.sh [--rounds N] [--settle-ms MS] [--scale F] PROBE TRIVIAL WIZARD
#
# With --scale F (e.g. 2) the one peer is the wizard itself at 1x: the
# wizard at UW_SCALE=F against UW_SCALE=1, on a screen F times as large.
#
# PROBE is start-probe and TRIVIAL trivial-x11-window from the build's
# bench/startup folder; WIZARD the release build of upgrade-wizard.
#
# How. A private Xvfb (no window manager) and a private HOME, state and
# runtime folder (the one-copy lock lives there), removed at the end. One start of the wizard before the rounds is
# not counted: it finds the window's size (the peers are then started at
# that size: xclock -geometry, the trivial window by its arguments; xterm
# at its own 80 x 24) and warms the file cache. Then --rounds rounds (21),
# each starting every program once, the order turned round every other
# round (wizard, peers... | peers reversed, wizard), each start measured by
# the probe (bench/win32/StartProbe.cpp): from the fork to the first read-back
# of the window that is not one colour (first paint), to the picture being
# whole (done), the CPU time the process used by the first paint, and its
# peak resident memory (VmHWM) at the first paint and after --settle-ms.
#
# The figures: for each peer, the median of the per-round ratios wizard /
# peer (below 1: the wizard is quicker or smaller) with the spread (min-max,
# +- half the interquartile range as a share of the median, and median +-
# half the 95 % interval of the median, RoundStats.awk); the
# RESULT lines feed scripts/bench's table. The settled picture's hash is
# printed, the same in every round, to show the page did not change.
set -euo pipefail
stats=$(cd "$(dirname "$0")/../common" && pwd)/RoundStats.awk

rounds=21 settle=300 scale=""
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --settle-ms) settle=$2; shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    -*) echo "run.sh: unknown option $1" >&2; exit 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
[ "${#args[@]}" -eq 3 ] || { echo "usage: run.sh [--rounds N] [--settle-ms MS] PROBE TRIVIAL WIZARD" >&2; exit 2; }
probe=$(realpath "${args[0]}") trivial=$(realpath "${args[1]}") wizard=$(realpath "${args[2]}")
command -v Xvfb >/dev/null || { echo "run.sh: Xvfb is not installed (scripts/setup)" >&2; exit 2; }

work=$(mktemp -d /tmp/uw-startup-bench.XXXXXX)
xvfb=""
cleanup() {
  set +e
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

exec 3>"$work/display"
screen=1024x768
[ -z "$scale" ] || screen="$(awk -v f="$scale" 'BEGIN { printf "%dx%d", 1024 * f, 768 * f }')"
# -noreset: as a desktop's server, it does not reset between programs. On
# a reset (when the probe, its last client, went) it forked xkbcomp, and
# every page of its own it then wrote, the screen's among them, took a
# copy-on-write fault: a cost of each start that grew with the window.
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "run.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export HOME="$work/home" XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_STATE_HOME" "$XDG_CONFIG_HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

measure() {  # measure ROUND NAME COMMAND...
  local round=$1 name=$2
  shift 2
  if ! "$probe" --any-window --size 0x0 --settle-ms "$settle" -- "$@" >"$work/line"; then
    echo "run.sh: $name in round $round: $(cat "$work/line")" >&2
    exit 1
  fi
  echo "round=$round program=$name $(cat "$work/line")" >>"$work/results"
}

declare -A command_of
command_of[wizard]="$wizard"
[ -z "$scale" ] || command_of[wizard]="env UW_SCALE=$scale $wizard"
measure 0 wizard ${command_of[wizard]}
size=$(sed -n 's/.* size=\([0-9]*x[0-9]*\).*/\1/p' "$work/results")
w=${size%x*} h=${size#*x}
echo "Linux start-up on Xvfb $DISPLAY: the wizard's window is ${size}; first start (not counted) $(awk '{for(i=1;i<=NF;++i){split($i,kv,"=");if(kv[1]=="paint_ms")print kv[2]}}' "$work/results") ms to first paint"
: >"$work/results"

if [ -n "$scale" ]; then
  peers=(1x)
  command_of[1x]="env UW_SCALE=1 $wizard"
else
  peers=(trivial)
  command_of[trivial]="$trivial $w $h"
  if command -v xclock >/dev/null; then peers+=(xclock); command_of[xclock]="xclock -geometry $size"; else echo "xclock is not installed: left out (scripts/setup)"; fi
  if command -v xterm >/dev/null; then peers+=(xterm); command_of[xterm]="xterm"; else echo "xterm is not installed: left out (scripts/setup)"; fi
fi
for p in "${peers[@]}"; do measure 0 "$p" ${command_of[$p]}; done
: >"$work/results"

echo "load average before the rounds: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) CPUs)"
for round in $(seq "$rounds"); do
  order=(wizard "${peers[@]}")
  if [ $((round % 2)) = 0 ]; then order=(); for ((i = ${#peers[@]} - 1; i >= 0; --i)); do order+=("${peers[$i]}"); done; order+=(wizard); fi
  for p in "${order[@]}"; do measure "$round" "$p" ${command_of[$p]}; done
done
echo "load average after the rounds:  $(cut -d' ' -f1-3 /proc/loadavg)"

awk -v rounds="$rounds" -v peers="${peers[*]}" -v scale="$scale" -f "$stats" -f <(printf '%s\n' '
  {
    for (i = 1; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
    p = v["program"]; r = v["round"]
    for (k in v) { all[p, k] = all[p, k] " " v[k]; at[p, k, r] = v[k] }
    pictures[p, v["picture"]]++
  }
  function row(label, key, peer, goal,    list, r, m, a, n) {
    list = ""
    for (r = 1; r <= rounds; ++r) if (at[peer, key, r] > 0) list = list " " at["wizard", key, r] / at[peer, key, r]
    m = quantile(list, 0.5); n = sort(list, a)
    printf "%-34s %-8s %9.1f %9.1f %7.2f (%.2f-%.2f, +-%.1f%%, median +-%.1f%%)\n", label, peer,
      quantile(all["wizard", key], 0.5), quantile(all[peer, key], 0.5), m, a[1], a[n], spread(list, m),
      median_interval(list, m)
    printf "RESULT|Linux start-up%s, %s|wizard%s|%s|%.3f|%.3f|%.3f|%.1f|%d|%s|-|%.1f\n", scale ? " at " scale "x" : "", label,
      scale ? " " scale "x" : "", peer, m, a[1], a[n], spread(list, m), n, goal, median_interval(list, m)
  }
  END {
    n = split(peers, list, " ")
    printf "%d rounds, interleaved; medians; ratio: median of the per-round ratios wizard / peer (min-max, +-, median +-)\n", rounds
    printf "%-34s %-8s %9s %9s %7s\n", "", "peer", "wizard", "peer", "ratio"
    for (i = 1; i <= n; ++i) {
      p = list[i]
      goal_paint = p == "xclock" ? "<=1.3" : p == "1x" ? "<=1.5" : "-"
      goal_memory = p == "xclock" ? "<=1.25" : "-"
      row("first paint (ms)", "paint_ms", p, goal_paint)
      row("picture whole (ms)", "done_ms", p, goal_paint)
      row("CPU time to first paint (ms)", "cpu_ms", p, "-")
      row("peak memory at first paint (KiB)", "hwm_paint_kb", p, goal_memory)
      row("peak memory settled (KiB)", "hwm_kb", p, goal_memory)
    }
    for (k in pictures) { split(k, pk, SUBSEP); if (pk[1] == "wizard") printf "wizard settled picture %s in %d of %d rounds\n", pk[2], pictures[k], rounds }
  }') "$work/results"
