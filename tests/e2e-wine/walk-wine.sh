#!/usr/bin/env bash
# Walks the real Windows program under Wine as walk-x11.sh walks the Linux
# one, with its steps: xdotool clicks and typing only, in a private Xvfb,
# the wizard in the "pc" namespace and the simulated modem (the Linux
# build) in the "modem" namespace of scripts/lib/netns.sh. The cases
# (--cases, in the order given; by default all, the last four first):
#   upgrade       the modem at 10.1.1.1 is due: the upload, the last page,
#                 and Finish starts restart.exe (the stand-in --restart); the
#                 modem's stored image must have VIDorud.bin's SHA-256
#   custom        the same with the modem at 10.1.1.77 only, the address
#                 typed into the custom address box
#   up-to-date    the modem already has the firmware; Finish ends
#   wrong-modem   another modem answers; Cancel ends
#   not-detected  the modem sends no greeting; Cancel ends
#   no-modem      nothing listens for Telnet; Cancel ends
#   nul-greeting  the greeting starts with a NUL byte: a wrong modem; Cancel
#   missing-firmware  the modem is due but VIDorud.bin is not beside the
#                 program: Next shows the error box, Enter closes it, the
#                 result page stays; Cancel ends
# The cases but the first two must store nothing and start no restart.exe.
# Every case starts from another working folder, whose VIDorud.bin must
# never be sent: the program reads the one beside itself.
#
# With the page tools (--page-references, --probe-pages, --compare: the
# Linux build's e2e-page-references, e2e-probe-pages, e2e-page-compare),
# each page of the window must show the Linux headless rendering of that
# page, exactly or within one level per channel (FreeType's 32-bit build
# draws Liberation Sans a level off in places), the progress bar left out
# of the transfer page; the verdict of each page is printed. The
# renderings are made first, against modems at addresses of their own.
# Without them, pages are waited for and screenshot as walk-x11.sh does.
#
# The program takes the prefix's system colours: with --colour-pages (the
# Linux build's e2e-colour-pages) the prefix gets the classic scheme the
# headless renderings are drawn in.
#
# One Wine prefix serves every case: made fresh in the run's folder, its
# wineserver started inside the "pc" namespace first (Wine's sockets are
# the server's), as do one Xvfb and one pair of namespaces.
#
# usage: walk-wine.sh --exe WIZARD.EXE --restart RESTART.EXE --sim MODEM_SIM
#          [--page-references PROGRAM --probe-pages PROGRAM --compare PROGRAM]
#          [--colour-pages PROGRAM] [--cases upgrade,custom,...] [--size BYTES] [--shots DIR]
#          [--failed DIR] [--ns SUFFIX]
# --shots keeps a screenshot of every page, a folder per case; --failed
# gets the pictures of a page that did not match, with its reference.
# Needs root (namespaces).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../e2e/walk-x11.sh
. "$here/../e2e/walk-x11.sh"

exe="" restart="" sim="" page_references="" probe_pages="" compare="" colour_pages="" shots="" failed=""
cases="up-to-date,wrong-modem,not-detected,no-modem,nul-greeting,missing-firmware,upgrade,custom" size=$((16 * 1024 * 1024)) suffix="v$$"
while [ $# -gt 0 ]; do
  case "$1" in
    --exe) exe=$2; shift 2 ;;
    --restart) restart=$2; shift 2 ;;
    --sim) sim=$2; shift 2 ;;
    --page-references) page_references=$2; shift 2 ;;
    --probe-pages) probe_pages=$2; shift 2 ;;
    --compare) compare=$2; shift 2 ;;
    --colour-pages) colour_pages=$2; shift 2 ;;
    --cases) cases=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --shots) shots=$2; shift 2 ;;
    --failed) failed=$2; shift 2 ;;
    --ns) suffix=$2; shift 2 ;;
    *) echo "walk-wine: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -f "$exe" ] && [ -f "$restart" ] || { echo "walk-wine: --exe and --restart must name Windows programs" >&2; exit 2; }
tools=("$sim")
[ -z "$page_references$probe_pages$compare" ] || tools+=("$page_references" "$probe_pages" "$compare")
for tool in "${tools[@]}"; do
  [ -x "$tool" ] && continue
  echo "walk-wine: missing Linux tool '$tool'. The walks take modem-sim, e2e-page-references," \
    "e2e-probe-pages and e2e-page-compare from a Linux build of this tree (under ctest the folder" \
    "UW_LINUX_BUILD_DIR names, build/dev unless set): build that first." >&2
  exit 2
done
for c in ${cases//,/ }; do
  case "$c" in upgrade|custom|up-to-date|wrong-modem|not-detected|no-modem|nul-greeting|missing-firmware) ;;
    *) echo "walk-wine: unknown case $c" >&2; exit 2 ;; esac
done
[ "$(id -u)" = 0 ] || { echo "walk-wine: needs root, for the network namespaces" >&2; exit 2; }
command -v wine >/dev/null && command -v wineserver >/dev/null || { echo "walk-wine: Wine is not installed" >&2; exit 2; }
exe=$(realpath "$exe") restart=$(realpath "$restart") sim=$(realpath "$sim")
[ -z "$compare" ] || {
  page_references=$(realpath "$page_references") probe_pages=$(realpath "$probe_pages") compare=$(realpath "$compare")
}
[ -z "$shots" ] || { mkdir -p "$shots"; shots=$(realpath "$shots"); }
[ -z "$failed" ] || failed=$(realpath -m "$failed")
shots_root=$shots

walk_setup walk-wine "$suffix"
ref_modems=()
wine_cleanup() {
  # The prefix's own server, and with it every Wine process of the run.
  [ -z "${WINEPREFIX:-}" ] || { wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; }
  for p in "${ref_modems[@]}"; do kill "$p" 2>/dev/null || true; done
  walk_cleanup
}
trap wine_cleanup EXIT

# The display comes first: the prefix's desktop (explorer.exe, which
# wineboot may start) draws on the display it was started with.
walk_display ""
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
ip netns exec "$NETNS_PC" wineserver -p
ip netns exec "$NETNS_PC" wineboot -i >"$work/wineboot.log" 2>&1 &
wineboot=$!

# The renderings, while the prefix is made: each probe against a modem of
# its own, all at once.
ref="$work/ref"
references() {
  local -A addresses=([upgrade]=10.1.1.1 [custom]=10.1.1.77 [up-to-date]=10.1.1.3 [wrong-modem]=10.1.1.4
                      [not-detected]=10.1.1.5 [no-modem]=10.1.1.6)
  local -A greetings=([upgrade]=upgrade-due [custom]=upgrade-due [up-to-date]=up-to-date
                      [wrong-modem]=wrong-modem [not-detected]=silent)
  local name renderers=()
  for name in "${!addresses[@]}"; do
    mkdir -p "$ref/$name/store"
    walk_address "${addresses[$name]}"
    [ -n "${greetings[$name]:-}" ] || continue
    ip netns exec "$NETNS_MODEM" "$sim" --address "${addresses[$name]}" --greeting "${greetings[$name]}" \
      --store "$ref/$name/store" --ready-file "$ref/$name/ready" >"$ref/$name/sim.log" 2>&1 &
    ref_modems+=($!)
  done
  for name in "${!greetings[@]}"; do
    walk_wait_for "$ref/$name/ready" 50 || fail "the simulated modem for the $name rendering did not start"
  done
  head -c 65536 /dev/urandom > "$ref/upgrade/VIDorud.bin"
  ip netns exec "$NETNS_PC" sh -c 'cd "$1" && exec "$2" .' refs "$ref/upgrade" "$page_references" \
    >"$ref/upgrade/render.log" 2>&1 &
  renderers+=("upgrade:$!")
  # The not-detected page shows the support log's path as Wine gives it.
  local log_path="C:\\users\\$(id -un)\\AppData\\Local\\upgrade-wizard\\support.log"
  for name in custom up-to-date wrong-modem not-detected no-modem; do
    ip netns exec "$NETNS_PC" sh -c 'cd "$1" && exec "$2" "$1" "$3" "$4"' probe "$ref/$name" "$probe_pages" \
      "${addresses[$name]}" "$log_path" >"$ref/$name/render.log" 2>&1 &
    renderers+=("$name:$!")
  done
  local entry status=0
  for entry in "${renderers[@]}"; do
    wait "${entry#*:}" && continue
    status=1
    echo "walk-wine: the ${entry%%:*} rendering failed:" >&2
    sed 's/^/  /' "$ref/${entry%%:*}/render.log" >&2
  done
  kill "${ref_modems[@]}" 2>/dev/null || true
  wait "${ref_modems[@]}" 2>/dev/null || true
  ref_modems=()
  [ "$status" = 0 ] || fail "the headless renderings failed"
  read -r _ bar_x bar_y bar_w bar_h < <(grep '^bar ' "$ref/upgrade/layout.txt") || fail "layout.txt names no bar"
}
[ -z "$compare" ] || references
wait "$wineboot" || fail "wineboot failed: $(cat "$work/wineboot.log")"
if [ -n "$colour_pages" ]; then
  mkdir -p "$work/schemes"
  (cd "$work/schemes" && "$(realpath "$colour_pages")" "$work/schemes") || fail "e2e-colour-pages failed"
  ip netns exec "$NETNS_PC" wine regedit /S "$(winepath -w "$work/schemes/classic.reg")" || fail "regedit failed"
  # The server reads the colours when it starts.
  wineserver -k || true; wineserver -w || true
  ip netns exec "$NETNS_PC" wineserver -p
fi

# Under Wine, restart.exe is looked for in the Windows PATH, which begins
# with WINEPATH.
walk_start_wizard() {
  local bin="Z:${walk_dir//\//\\}\\bin"
  ip netns exec "$NETNS_PC" env DISPLAY="$DISPLAY" WINEPATH="$bin" \
    sh -c 'cd "$1" && exec wine "$2"' walk "$walk_dir/pc" "$(walk_exe)" >"$walk_dir/wizard.log" 2>&1 &
  wizard=$!
}

# A new page needs its name here and a picture from e2e-page-references or
# e2e-probe-pages (docs/NAMING.md, "Adding a page").
# The reference of each page of the current case ($kind).
reference_of() {
  case "$1" in
    pause) if [ "$kind" = custom ]; then echo "$ref/custom/pause.ppm"; else echo "$ref/upgrade/pause.ppm"; fi ;;
    welcome|connection|transfer) echo "$ref/upgrade/$1.ppm" ;;
    final) echo "$ref/upgrade/after.ppm" ;;
    custom-address) echo "$ref/custom/custom-address.ppm" ;;
    result)
      case "$kind" in
        nul-greeting) echo "$ref/wrong-modem/result.ppm" ;;
        missing-firmware) echo "$ref/upgrade/result.ppm" ;;
        *) echo "$ref/$kind/result.ppm" ;;
      esac ;;
  esac
}

# walk_error_box LOGGED: an error box shows over the window (a second window
# with the form's caption) and stays over it, with the keyboard, when the
# window is clicked (a box that is not the window's own loses both); Enter
# closes it; the support log in the prefix has the line LOGGED.
walk_error_box() {
  local boxes="" box
  for _ in $(seq 100); do
    boxes=$(xdotool search --name "^Orvane Vexmor Firmware Upgrade Software$" 2>/dev/null | grep -vx "$win" || true)
    [ -n "$boxes" ] && break
    sleep 0.1
  done
  [ -n "$boxes" ] || fail "$kind: no error box showed ($1)"
  box=$(echo "$boxes" | head -n1)
  xdotool mousemove --window "$win" 60 200 click 1
  sleep 0.5
  # xwininfo lists the screen's windows from the top down.
  local order
  order=$(xwininfo -root -children | grep -oiE "^ +0x[0-9a-f]+" | tr -d ' ' |
    grep -nxiE "$(printf '0x%x' "$box")|$(printf '0x%x' "$win")" | cut -d: -f2 | head -n1)
  [ "$order" = "$(printf '0x%x' "$box")" ] || fail "$kind: the error box fell behind the window when it was clicked"
  xdotool key --window "$box" Return
  local closed=0
  for _ in $(seq 50); do
    [ -z "$(xdotool search --name "^Orvane Vexmor Firmware Upgrade Software$" 2>/dev/null | grep -vx "$win")" ] &&
      { closed=1; break; }
    sleep 0.1
  done
  [ "$closed" = 1 ] || fail "$kind: Enter did not close the error box"
  local log="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/upgrade-wizard/support.log"
  grep -qF "$1" "$log" 2>/dev/null || fail "$kind: the support log has no line \"$1\": $(tail -n 20 "$log" 2>&1)"
}

verdicts="$work/verdicts"
# walk_page NAME SECONDS: waits, up to 10 s, for the window to show the
# page's reference, and prints the verdict. The result page of a probe
# that connects is preceded by the pause ("Please wait while
# connecting..."): that is looked for first. (With no Telnet listener the
# probe fails before any pause.)
walk_page() {
  if [ -z "$compare" ]; then
    sleep "$2"
    shot "$1"
    return 0
  fi
  if [ "$1" = result ] && [ "$kind" != no-modem ]; then expect_page pause; fi
  expect_page "$1"
  shot "$1"
}

# expect_page NAME [focused-next]: with focused-next, the Next button (which
# the walk clicked, so it has the focus mark the reference lacks) is not
# compared.
expect_page() {
  local reference verdict="" masks=() deadline=$((SECONDS + 10))
  reference=$(reference_of "$1")
  [ "$1" != transfer ] || masks=(--mask "$bar_x,$bar_y,$bar_w,$bar_h")
  [ "${2:-}" != focused-next ] || masks=(--mask "362,536,84,28")
  while :; do
    if import -window "$win" -depth 8 "ppm:$work/window.ppm" 2>/dev/null &&
       verdict=$("$compare" "$work/window.ppm" "$reference" "${masks[@]}"); then
      echo "$kind $1: $verdict" | tee -a "$verdicts"
      return 0
    fi
    [ "$SECONDS" -lt "$deadline" ] || break
    sleep 0.02
  done
  if [ -n "$failed" ]; then
    mkdir -p "$failed"
    cp "$work/window.ppm" "$failed/$kind-$1-window.ppm" 2>/dev/null || true
    cp "$reference" "$failed/$kind-$1-reference.ppm"
    echo "walk-wine: the window and the reference are in $failed" >&2
  fi
  fail "$kind: the window did not show the $1 page: ${verdict:-no picture of the window}"
}

head -c "$size" /dev/urandom > "$work/VIDorud.bin"
for kind in ${cases//,/ }; do
  echo "== $kind"
  walk_case "$work/$kind"
  ln "$work/VIDorud.bin" "$walk_dir/bin/VIDorud.bin"
  cp "$restart" "$walk_dir/bin/restart.exe"
  [ -z "$shots_root" ] || { shots="$shots_root/$kind"; mkdir -p "$shots"; n=0; }
  address=10.1.1.1 custom=""
  case "$kind" in
    upgrade) walk_modem upgrade-due 10.1.1.1 ;;
    custom)
      address=10.1.1.77 custom=10.1.1.77
      walk_address "$address"
      walk_modem upgrade-due "$address"
      ;;
    up-to-date|wrong-modem) walk_modem "$kind" 10.1.1.1 ;;
    not-detected) walk_modem silent 10.1.1.1 ;;
    no-modem) walk_modem_stop ;;
    nul-greeting) walk_modem nul-first 10.1.1.1 ;;
    missing-firmware)
      walk_modem upgrade-due 10.1.1.1
      rm "$walk_dir/bin/VIDorud.bin"
      ;;
  esac
  walk_start_wizard
  walk_window
  walk_to_result "$custom"
  case "$kind" in
    upgrade|custom)
      walk_upgrade
      walk_verify "$address"
      ;;
    missing-firmware)
      next
      walk_error_box "VIDorud.bin: refused, not found"
      expect_page result focused-next
      finish
      walk_ended
      ;;
    *)
      finish  # Finish on the up-to-date page, Cancel on the others
      walk_ended
      ;;
  esac
done

# The walks that end without an upgrade must have started no restart.exe
# (which Wine starts a moment after the wizard ends) and stored nothing: by
# default the upgrades come after them, and give them the time.
case "$kind" in upgrade|custom) ;; *) sleep 2 ;; esac
for kind in ${cases//,/ }; do
  case "$kind" in upgrade|custom) continue ;; esac
  [ -z "$(ls -A "$work/$kind/store")" ] || fail "$kind: the modem stored $(ls "$work/$kind/store")"
  [ ! -e "$work/$kind/bin/restart-ran" ] || fail "$kind: the wizard started restart.exe"
done
[ -z "$compare" ] || awk '/: exact$/ { exact++ } /: within one level: / { near++; pixels += $(NF - 1) }
  END { printf "pages: %d exact, %d within one level (%d pixels)\n", exact, near, pixels }' "$verdicts"
case ",$cases," in *,upgrade,*|*,custom,*) echo "firmware verified" ;; esac
