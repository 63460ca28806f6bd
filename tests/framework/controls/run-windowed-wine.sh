#!/usr/bin/env bash
# Runs a Windows test program under Wine on a private Xvfb, in a Wine prefix
# of its own (a window needs a display, and the shared prefix of the other
# Wine tests has none); everything it starts ends with it.
#   run-windowed-wine.sh PROGRAM.exe [ARGS...]
set -uo pipefail
prefix=$(mktemp -d /tmp/uw-wine-window.XXXXXX)
cleanup() {
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
trap cleanup EXIT
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb-run -a -s "-screen 0 1024x768x24" sh -c 'wineboot -i >/dev/null 2>&1; wine "$@"' run "$@"
