#!/usr/bin/env bash
# Builds the Debian package twice from the release preset, in a build
# folder of the tests' own: pinned to a test firmware (OUT/pinned/) and
# without one (OUT/plain/). Between the two only the build information and
# the links change, so the second costs seconds.
#
# usage: build-deb.sh --source DIR --build DIR --out DIR
set -euo pipefail
source="" build="" out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --source) source=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "build-deb: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -n "$source" ] && [ -n "$build" ] && [ -n "$out" ] || { echo "build-deb: --source, --build and --out are needed" >&2; exit 2; }

mkdir -p "$build" "$out"
firmware="$out/VIDorud.bin"
# The same test firmware every run, so a rerun rebuilds nothing.
[ -s "$firmware" ] || head -c 262144 /dev/urandom > "$firmware"

# package KIND FIRMWARE: configure with FIRMWARE (or none), build what the
# package holds, and pack it into OUT/KIND.
package() {
  (cd "$source" && cmake --preset release -B "$build" -DUW_TESTS=OFF -DUW_BENCH=OFF \
    -DUW_FIRMWARE="$2" >"$out/configure-$1.log") || { cat "$out/configure-$1.log"; exit 1; }
  cmake --build "$build" -j2 --target upgrade-wizard linux-package-files
  rm -rf "$out/$1"
  (cd "$build" && cpack -G DEB -B "$out/$1" >"$out/cpack-$1.log") || { cat "$out/cpack-$1.log"; exit 1; }
  rm -rf "$out/$1/_CPack_Packages"
  ls "$out/$1"/upgrade-wizard_*.deb
}
package pinned "$firmware"
package plain ""
