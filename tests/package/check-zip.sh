#!/usr/bin/env bash
# Packs the Windows zip from the build (the install step as the package
# target runs it, without a certificate) and checks it: the exe and
# ReadMe.txt in it, the read-me with Windows line ends and everything a user
# needs (what it needs, each failure page and what to try, the support log,
# restart.exe, the helpdesk the program shows), and the exe's version
# information, read under Wine, from the build's one version and maker.
#
# usage: check-zip.sh --build DIR --version-info PROGRAM --version V
#                     --company NAME --copyright TEXT
set -euo pipefail
build="" version_info="" version="" company="" copyright=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --version-info) version_info=$2; shift 2 ;;
    --version) version=$2; shift 2 ;;
    --company) company=$2; shift 2 ;;
    --copyright) copyright=$2; shift 2 ;;
    *) echo "check-zip: unknown option $1" >&2; exit 2 ;;
  esac
done
work=$(mktemp -d /tmp/uw-check-zip.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

(cd "$build" && cpack -G ZIP -B "$work/package" >"$work/cpack.log") || { cat "$work/cpack.log"; exit 1; }
zip="$work/package/upgrade-wizard-$version-win32.zip"
[ -f "$zip" ] || { echo "check-zip: no $(basename "$zip"): $(ls "$work/package")" >&2; exit 1; }
mkdir "$work/unzipped"
(cd "$work/unzipped" && cmake -E tar xf "$zip")
folder="$work/unzipped/upgrade-wizard-$version-win32"
readme="$folder/ReadMe.txt"
[ -f "$folder/upgrade-wizard.exe" ] || fail "no upgrade-wizard.exe in the zip"
[ -f "$readme" ] || { fail "no ReadMe.txt in the zip"; exit 1; }

# Every line ends in CR LF.
if tr -d '\r' <"$readme" | cmp -s - "$readme"; then fail "ReadMe.txt has no Windows line ends"; fi
[ "$(grep -c $'\r$' "$readme")" = "$(wc -l <"$readme")" ] || fail "ReadMe.txt mixes line ends"

# What the read-me must say, each as the user will meet it.
tr -d '\r' <"$readme" | tr '\n' ' ' | tr -s ' ' >"$work/readme.flat"
while IFS= read -r text; do
  [ -z "$text" ] && continue
  grep -qF -- "$text" "$work/readme.flat" || fail "ReadMe.txt lacks: $text"
done <<'TEXTS'
Vexmor DSL-318K
blue Ethernet cable
VIDorud.bin in the same folder as upgrade-wizard.exe
Your modem already has the latest version of firmware
This will only work on a Vexmor DSL 318K modem
Sorry - the software connot detect your modem
There was a problem upgrading your modem
%LOCALAPPDATA%\upgrade-wizard\support.log
What restart.exe is for
Orvane Broadband Helpdesk on 0800 CALL ORVANE (0800 41 62 70)
TEXTS

# The version information as Windows reads it.
wine "$version_info" "$folder/upgrade-wizard.exe" | tr -d '\r' >"$work/version" ||
  fail "no version information: $(cat "$work/version")"
while IFS='=' read -r name want; do
  got=$(grep "^$name=" "$work/version" | cut -d= -f2-)
  [ "$got" = "$want" ] || fail "$name is '$got', not '$want'"
done <<TEXTS
CompanyName=$company
LegalCopyright=$copyright
FileVersion=$version
ProductVersion=$version
FixedFileVersion=$version.0
FixedProductVersion=$version.0
ProductName=Orvane Vexmor Firmware Upgrade Software
TEXTS
sed 's/^/  /' "$work/version"

[ "$failures" = 0 ] || exit 1
echo "zip checked"
