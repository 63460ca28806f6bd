#!/usr/bin/env bash
# The Windows program under Wine against a trivial Win32 window
# (TrivialWindow.cpp: one window of the same 534 x 570 client size and
# style that paints two colours in WM_PAINT, built by the same preset with
# the same flags): the size of each exe and where its bytes go, the time
# from start to first paint, and the memory of the process on the first
# page. Builds nothing; run through the build, which builds what it needs:
#
#   cmake --build --preset win32 --target win32-bench
#
# or by hand, once those are built:
#
#   bench/win32/run.sh [--rounds N] [--interval-ms MS] [--settle-ms MS]
#                      [--tools DIR] [--before EXE] WIZARD_EXE TRIVIAL_EXE
#
# --before adds an earlier build of the wizard to the size table, beside
# the two (a copy kept from before a change: what the change saved, by
# section). The table by library comes from the linker's map the build
# writes beside the exe (upgrade-wizard.map), and the earlier build's map
# if it was kept beside that exe.
#
# --tools is the folder of the two Linux helpers, win32-start-probe and
# win32-exe-size (bench/win32 in the build folder; by default the folder of
# TRIVIAL_EXE, which is that folder).
#
# How. Everything runs in a folder of its own under /tmp, removed at the
# end, and every process started ends with the script: a private Xvfb (no
# window manager, so Wine's X window is the client area alone), a fresh
# Wine prefix (WINEDEBUG=-all, WINEDLLOVERRIDES=mscoree,mshtml=) with a
# persistent wineserver (wineserver -p), and both exes copied side by side
# into it. A console program (cmd.exe, waiting on a pipe) is kept running in
# the prefix for the whole run: it holds Wine's desktop open. Without it the
# desktop (explorer.exe /desktop) closes a few seconds after the last
# program ends and the next start starts it again, which took up to 10 s in
# trials. So every measured start finds what a Windows session has: the
# server, the services and the desktop running. One start of each program
# before the rounds is not counted (the first start of a window in the
# prefix).
#
# Then --rounds rounds (21), each starting both programs once, one after
# the other, in alternating order, each start the same way: win32-start-probe
# takes the clock, forks and execs `wine EXE`, learns from X events when the
# process's window (by _NET_WM_PID, of the client size) is mapped, and from
# then on reads the window's pixels back every --interval-ms (2 ms, from the
# start of one read to the next; a read takes about 1.5 ms) until they are
# no longer blank (one colour all over: black for a Wine window nobody has
# painted). That is "first paint". The reads go on for --settle-ms (1000 ms)
# after it; the first read of the unbroken run equal to the last one is
# "picture whole" (the same as first paint when the first paint drew all).
# At the first paint the probe also reads the CPU time the process's
# threads have used and their time spent waiting for a CPU (schedstat): the
# process's own work, which a busy machine stretches less than the elapsed
# time. After the settle time the process's memory is read from /proc
# (VmRSS, RssAnon, RssFile, RssShmem, VmHWM from status; Pss, Pss_Anon and
# the private pages from smaps_rollup) and the process is ended (SIGTERM).
# Nothing is clicked: the wizard stays on its welcome page, which starts no
# network activity.
#
# The tables give each program's median (and quartiles) and the wizard
# against the trivial window: for the times the medians of the per-round
# ratios and differences (a busy moment slows both starts of a round
# alike), for memory the ratio and difference of the medians. Times are
# from the fork of `wine` and include Wine's own start of a process; the
# read interval bounds their resolution. On a machine busy with other work
# the times scatter widely (see the quartiles and the rounds printed); the
# CPU times and the memory much less. Sizes: win32-exe-size (every byte of
# the file once: sections by kind, the font files among the resources,
# symbol table, debug sections), and if an exe is not stripped, its size
# after i686-w64-mingw32-strip.
set -euo pipefail
stats=$(cd "$(dirname "$0")/../common" && pwd)/RoundStats.awk

rounds=21 interval=2 settle=1000 tools="" before=""
usage() {
  echo "usage: run.sh [--rounds N] [--interval-ms MS] [--settle-ms MS] [--tools DIR] [--before EXE] WIZARD_EXE TRIVIAL_EXE" >&2
  exit 2
}
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --interval-ms) interval=$2; shift 2 ;;
    --settle-ms) settle=$2; shift 2 ;;
    --tools) tools=$2; shift 2 ;;
    --before) before=$(realpath "$2"); shift 2 ;;
    -h|--help) usage ;;
    -*) echo "run.sh: unknown option $1" >&2; usage ;;
    *) args+=("$1"); shift ;;
  esac
done
[ "${#args[@]}" -eq 2 ] || usage
wizard_exe=$(realpath "${args[0]}") trivial_exe=$(realpath "${args[1]}")
[ -n "$tools" ] || tools=$(dirname "$trivial_exe")
tools=$(realpath "$tools")
probe="$tools/win32-start-probe" sizer="$tools/win32-exe-size"
for f in "$wizard_exe" "$trivial_exe" ${before:+"$before"}; do [ -f "$f" ] || { echo "run.sh: no such exe: $f" >&2; exit 2; }; done
for f in "$probe" "$sizer"; do
  [ -x "$f" ] || { echo "run.sh: helper missing: $f (cmake --build --preset win32 --target win32-bench-tools)" >&2; exit 2; }
done
for p in Xvfb wine wineserver; do
  command -v "$p" >/dev/null || { echo "run.sh: $p is not installed (scripts/setup)" >&2; exit 2; }
done
[ "$rounds" -ge 1 ] 2>/dev/null || usage

work=$(mktemp -d /tmp/uw-win32-bench.XXXXXX)
xvfb="" probe_pid="" keeper_fd_open=0
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  trap '' INT TERM HUP
  set +e
  [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null && wait "$probe_pid" 2>/dev/null
  [ "$keeper_fd_open" = 1 ] && exec 4>&-
  if [ -d "$WINEPREFIX" ]; then
    # Ends every process of this prefix (the keeper, the desktop, the
    # services, a program being measured) and the server.
    wineserver -k >/dev/null 2>&1
  fi
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
  fi
  # -w: until the server is gone.
  [ -d "$WINEPREFIX" ] && timeout 20 wineserver -w >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# Sizes first: they need nothing running.
name_w=$(basename "$wizard_exe") name_t=$(basename "$trivial_exe")
echo "== Size of the exe ($name_w against $name_t) =="
if [ -n "$before" ]; then
  # Named apart from the wizard's own column.
  before_given=$before
  cp "$before" "$work/before.exe"
  before="$work/before.exe"
fi
"$sizer" "$wizard_exe" "$trivial_exe" ${before:+"$before"}
# By library, from the linker's map the build writes beside the exe (and
# beside the earlier exe, if it was kept with its map).
maps=()
[ -f "${wizard_exe%.exe}.map" ] && maps+=("${wizard_exe%.exe}.map")
[ -n "$before" ] && [ -f "${before_given%.exe}.map" ] && cp "${before_given%.exe}.map" "$work/before.map" &&
  maps+=("$work/before.map")
if [ "${#maps[@]}" -gt 0 ] && [ -x "$tools/win32-link-map-size" ]; then
  echo
  "$tools/win32-link-map-size" "${maps[@]}"
fi
strip_tool=$(command -v i686-w64-mingw32-strip || true)
for exe in "$wizard_exe" "$trivial_exe" ${before:+"$before"}; do
  if "$sizer" "$exe" | grep -q "NOT stripped" && [ -n "$strip_tool" ]; then
    "$strip_tool" -o "$work/stripped.exe" "$exe"
    echo "$(basename "$exe") stripped with $(basename "$strip_tool"): $(stat -c %s "$work/stripped.exe") bytes (now $(stat -c %s "$exe"))"
    rm -f "$work/stripped.exe"
  fi
done
echo

# Each in a folder of its own (their names may be the same), started from
# the folder above by the same relative form of path.
mkdir -p "$work/wizard" "$work/trivial" "$WINEPREFIX"
cp "$wizard_exe" "$work/wizard/$name_w"
cp "$trivial_exe" "$work/trivial/$name_t"
cd "$work"

exec 3>"$work/display"
# -noreset: no reset between the starts (bench/startup/run.sh says why).
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "run.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

echo "== Start to first paint and memory under Wine ($(wine --version), Xvfb $DISPLAY) =="
started=$(date +%s)
wineserver -p
wineboot -i >/dev/null 2>&1 || { echo "run.sh: wineboot -i failed" >&2; exit 1; }
echo "prefix made in $(($(date +%s) - started)) s"
mkfifo "$work/keep"
wine cmd.exe <"$work/keep" >/dev/null 2>&1 &
exec 4>"$work/keep"
keeper_fd_open=1
sleep 1

measure() {  # measure ROUND LABEL EXE
  # In the background, so that a signal to this script is acted on at once.
  "$probe" --interval-ms "$interval" --settle-ms "$settle" -- wine "$3" >"$work/line" &
  probe_pid=$!
  if ! wait "$probe_pid"; then
    probe_pid=""
    echo "run.sh: $2 in round $1: $(cat "$work/line")" >&2
    exit 1
  fi
  probe_pid=""
  echo "round=$1 program=$2 $(cat "$work/line")" >>"$work/results"
}

measure 0 wizard "wizard/$name_w"
measure 0 trivial "trivial/$name_t"
awk '{ for (i = 1; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
       printf "first start of each in the prefix (not counted): %s %.0f ms to first paint\n", v["program"], v["paint_ms"] }' \
  "$work/results"
: >"$work/results"

echo "load average before the rounds: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) CPUs)"
for round in $(seq "$rounds"); do
  if [ $((round % 2)) = 1 ]; then
    measure "$round" wizard "wizard/$name_w"
    measure "$round" trivial "trivial/$name_t"
  else
    measure "$round" trivial "trivial/$name_t"
    measure "$round" wizard "wizard/$name_w"
  fi
done
echo "load average after the rounds:  $(cut -d' ' -f1-3 /proc/loadavg)"
echo

awk -v rounds="$rounds" -v settle="$settle" -v interval="$interval" -v nw="$name_w" -v nt="$name_t" -f "$stats" -f <(printf '%s\n' '
  function median(list) { return quantile(list, 0.5) }
  function quartiles(list,    a, n) {
    n = sort(list, a)
    return sprintf("%.0f-%.0f", a[int((n - 1) / 4) + 1], a[n - int((n - 1) / 4)])
  }
  {
    for (i = 1; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
    p = v["program"]; r = v["round"]
    for (k in v) if (k != "program" && k != "round") { all[p, k] = all[p, k] " " v[k]; at[p, k, r] = v[k] }
  }
  # The wizard against the trivial window, round by round: the median of
  # the per-round ratios and of the per-round differences.
  function time_row(label, key, compare,    ratios, diffs, r) {
    ratios = diffs = ""
    for (r = 1; r <= rounds; ++r) {
      ratios = ratios " " (at["trivial", key, r] > 0 ? at["wizard", key, r] / at["trivial", key, r] : 0)
      diffs = diffs " " at["wizard", key, r] - at["trivial", key, r]
    }
    printf "%-32s %8.1f %-11s %8.1f %-11s", label, median(all["wizard", key]),
      "(" quartiles(all["wizard", key]) ")", median(all["trivial", key]), "(" quartiles(all["trivial", key]) ")"
    if (compare) printf " %6.2f %7.1f", median(ratios), median(diffs)
    printf "\n"
  }
  function fastest(list,    a, n, i, m) {
    n = split(list, a, " "); m = a[1]
    for (i = 2; i <= n; ++i) if (a[i] + 0 < m + 0) m = a[i]
    return m
  }
  # One row of scripts/bench'"'"'s table: the per-round ratios wizard / trivial,
  # their median, min-max, +- half the interquartile range and the median'"'"'s
  # 95 % interval.
  function result(label, key, goal,    list, r, m) {
    list = ""
    for (r = 1; r <= rounds; ++r) if (at["trivial", key, r] > 0) list = list " " at["wizard", key, r] / at["trivial", key, r]
    m = quantile(list, 0.5)
    printf "RESULT|Windows start-up under Wine, %s|wizard|trivial window|%.3f|%.3f|%.3f|%.1f|%d|%s|-|%.1f\n", label, m,
      quantile(list, 0), quantile(list, 1), spread(list, m), rounds, goal, median_interval(list, m)
  }
  function memory_row(label, key,    w, t) {
    w = median(all["wizard", key]); t = median(all["trivial", key])
    printf "%-34s %10d %10d %10d %7.2f\n", label, w, t, w - t, t ? w / t : 0
  }
  END {
    printf "wizard: %s, trivial: %s\n", nw, nt
    printf "%d rounds, interleaved; ms from the fork of `wine EXE`; median (quartiles)\n", rounds
    printf "%-32s %8s %-11s %8s %-11s %6s %7s\n", "", "wizard", "", "trivial", "", "ratio", "more"
    time_row("window mapped", "window_ms", 1)
    time_row("first paint", "paint_ms", 1)
    time_row("picture whole", "done_ms", 1)
    time_row("CPU time of the process by then", "cpu_ms", 1)
    time_row("  its wait for a CPU by then", "runq_ms", 0)
    printf "(ratio, more: medians of the per-round ratios wizard/trivial and differences, ms)\n"
    printf "fastest first paint: wizard %.1f ms, trivial %.1f ms\n", fastest(all["wizard", "paint_ms"]),
      fastest(all["trivial", "paint_ms"])
    printf "first paint by round, wizard/trivial, ms:"
    for (r = 1; r <= rounds; ++r) printf " %.0f/%.0f", at["wizard", "paint_ms", r], at["trivial", "paint_ms", r]
    printf "\n"
    printf "pixel read-back: every %.2f ms (asked: %s), a read takes %.2f ms (medians)\n\n",
      median(all["wizard", "period_ms"] all["trivial", "period_ms"]), interval,
      median(all["wizard", "read_ms"] all["trivial", "read_ms"])
    printf "Memory of the process %d ms after its first paint, KiB, median of %d\n", settle, rounds
    printf "%-34s %10s %10s %10s %7s\n", "", "wizard", "trivial", "more", "ratio"
    memory_row("resident (VmRSS)", "rss_kb")
    memory_row("  anonymous (RssAnon)", "anon_kb")
    memory_row("  file-backed (RssFile)", "file_kb")
    memory_row("  shared memory (RssShmem)", "shmem_kb")
    memory_row("peak resident (VmHWM)", "hwm_kb")
    memory_row("proportional (Pss)", "pss_kb")
    memory_row("  anonymous (Pss_Anon)", "pss_anon_kb")
    memory_row("private (Private_Clean+_Dirty)", "private_kb")
    printf "\n"
    result("first paint", "paint_ms", "<=1.1")
    result("picture whole", "done_ms", "<=1.1")
    result("CPU time to first paint", "cpu_ms", "-")
    result("resident memory (VmRSS)", "rss_kb", "<=1.2")
    result("peak resident memory (VmHWM)", "hwm_kb", "<=1.2")
  }') "$work/results"
