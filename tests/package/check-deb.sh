#!/usr/bin/env bash
# Checks the Debian packages that build-deb.sh made: lintian finds no error,
# the desktop file and the metainfo validate, and each holds what it must:
# the program in its folder with the command linked to it, the icons at
# every size, the man page, dependencies on the libraries it links and the
# faces it draws with, nothing bundled, and the firmware only when pinned
# (else the description and the man page tell where it goes). The install
# rules give the same files as the package.
#
# usage: check-deb.sh --out DIR --build DIR --version VERSION
set -euo pipefail
out="" build="" version=""
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --version) version=$2; shift 2 ;;
    *) echo "check-deb: unknown option $1" >&2; exit 2 ;;
  esac
done
work=$(mktemp -d /tmp/uw-check-deb.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $kind: $*" >&2; failures=$((failures + 1)); }
program=usr/lib/upgrade-wizard

# svg_matches_icon SVG PNG48: the scalable icon's rectangles, painted in
# order on its 48-pixel grid, give the drawn 48-pixel icon pixel for pixel
# (where the SVG paints nothing the PNG is transparent, its colour black).
svg_matches_icon() {
  [ -f "$1" ] && [ -f "$2" ] || return 1
  convert "$2" -compress none ppm:- | tr -s ' \n' '\n\n' | tail -n +5 >"$work/icon.drawn"
  awk '
    function attr(name,   m) { return match($0, name "=\"[^\"]*\"") ? substr($0, RSTART + length(name) + 2, RLENGTH - length(name) - 3) : "" }
    function hex(h) { return index("0123456789abcdef", substr(h, 1, 1)) * 16 + index("0123456789abcdef", substr(h, 2, 1)) - 17 }
    /<g / { group = attr("fill") }
    /<\/g>/ { group = "" }
    /<rect / {
      fill = attr("fill"); if (fill == "") fill = group
      fill = tolower(substr(fill, 2))
      top = attr("y") + 0; left = attr("x") + 0
      for (y = top; y < top + attr("height"); y++)
        for (x = left; x < left + attr("width"); x++)
          pixel[y * 48 + x] = hex(substr(fill, 1, 2)) "\n" hex(substr(fill, 3, 2)) "\n" hex(substr(fill, 5, 2))
    }
    END { for (i = 0; i < 48 * 48; i++) print (i in pixel) ? pixel[i] : "0\n0\n0" }' "$1" | grep -v "^$" >"$work/icon.svg"
  cmp -s "$work/icon.drawn" "$work/icon.svg"
}

check_package() {
  kind=$1
  local deb
  deb=$(ls "$out/$kind"/upgrade-wizard_*.deb)
  echo "== $kind: $(basename "$deb")"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version), not $version"

  lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian-$kind" 2>&1 ||
    fail "lintian: $(cat "$work/lintian-$kind")"
  sed "s/^/  lintian: /" "$work/lintian-$kind"

  local root=$work/$kind
  dpkg-deb -x "$deb" "$root"
  desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "desktop-file-validate"
  appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"

  [ -L "$root/usr/bin/upgrade-wizard" ] || fail "usr/bin/upgrade-wizard is not a link"
  case "$(readlink "$root/usr/bin/upgrade-wizard")" in /*) fail "usr/bin/upgrade-wizard links absolutely" ;; esac
  [ "$(realpath "$root/usr/bin/upgrade-wizard")" = "$(realpath "$root/$program/upgrade-wizard")" ] ||
    fail "usr/bin/upgrade-wizard does not lead to $program/upgrade-wizard"
  file "$root/$program/upgrade-wizard" | grep -q "ELF.*, stripped" || fail "the program is not a stripped ELF file"
  for size in 16 22 24 32 48 64 128 256; do
    file "$root/usr/share/icons/hicolor/${size}x${size}/apps/upgrade-wizard.png" | grep -q "PNG image data, $size x $size" ||
      fail "no ${size}x${size} icon"
  done
  svg_matches_icon "$root/usr/share/icons/hicolor/scalable/apps/upgrade-wizard.svg" \
    "$root/usr/share/icons/hicolor/48x48/apps/upgrade-wizard.png" || fail "the scalable icon is not the drawn one"
  grep -q "^Icon=upgrade-wizard$" "$root"/usr/share/applications/*.desktop || fail "the desktop file names another icon"
  zcat "$root/usr/share/man/man1/upgrade-wizard.1.gz" >"$work/man-$kind" || fail "no man page"
  grep -q "0800 CALL ORVANE (0800 41 62 70)" "$work/man-$kind" || fail "the man page lacks the helpdesk"
  grep -q "<screenshot" "$root"/usr/share/metainfo/*.metainfo.xml || fail "the metainfo has no screenshot"

  # Nothing that Debian ships is bundled: no library, no face.
  if dpkg-deb -c "$deb" | grep -E '\.so(\.|$)|\.(ttf|otf)$'; then fail "libraries or faces bundled"; fi
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  for need in libc6 libx11-6 libfreetype6 libfontconfig1 fonts-liberation2 fonts-dejavu-core; do
    grep -q "\b$need\b" <<<"$depends" || fail "Depends lacks $need: $depends"
  done
}

check_package pinned
cmp -s "$out/VIDorud.bin" "$work/pinned/$program/VIDorud.bin" || fail "the package lacks the pinned VIDorud.bin"
dpkg-deb -f "$out"/pinned/*.deb Description | grep -q "carries the firmware" || fail "the description does not say it carries the firmware"

check_package plain
[ ! -e "$work/plain/$program/VIDorud.bin" ] || fail "a VIDorud.bin without a pinned firmware"
dpkg-deb -f "$out"/plain/*.deb Description | tr '\n' ' ' | grep -q "/usr/lib/upgrade-wizard/" || fail "the description does not say where VIDorud.bin goes"
grep -q "This package carries none" "$work/man-plain" || fail "the man page does not say where VIDorud.bin goes"

# cmake --install of the same build (the plain one, configured last) gives
# the package's files.
kind=install
DESTDIR="$work/installed" cmake --install "$build" --prefix /usr >/dev/null || fail "cmake --install"
(cd "$work/installed" && find . ! -type d | sort) >"$work/installed.list"
(cd "$work/plain" && find . ! -type d | sort) >"$work/plain.list"
diff -u "$work/plain.list" "$work/installed.list" || fail "cmake --install and the package differ"

[ "$failures" = 0 ] || exit 1
echo "packages checked"
