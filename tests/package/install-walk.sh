#!/usr/bin/env bash
# Installs the Debian package with dpkg into a throw-away root (its own
# dpkg database; the machine's is never touched), walks the installed
# command in a real X window against the simulated modem with the firmware
# beside the installed program (walk-x11.sh --in-place: the modem must store
# exactly that file), then purges the package: the root must hold what it
# held before, and dpkg must know nothing of the package. Needs root
# (namespaces).
#
# usage: install-walk.sh --debs DIR --sim MODEM_SIM --walk WALK_X11_SH
# DIR holds the one package to install.
set -euo pipefail
debs="" sim="" walk=""
while [ $# -gt 0 ]; do
  case "$1" in
    --debs) debs=$2; shift 2 ;;
    --sim) sim=$2; shift 2 ;;
    --walk) walk=$2; shift 2 ;;
    *) echo "install-walk: unknown option $1" >&2; exit 2 ;;
  esac
done
deb=$(ls "$debs"/upgrade-wizard_*.deb 2>/dev/null || true)
[ -f "$deb" ] && [ -x "$sim" ] && [ -f "$walk" ] || { echo "install-walk: --debs, --sim and --walk are needed" >&2; exit 2; }

work=$(mktemp -d /tmp/uw-install-walk.XXXXXX)
trap 'rm -rf "$work"' EXIT
root=$work/root
admin=var/lib/dpkg
mkdir -p "$root/$admin/info" "$root/$admin/updates" "$root/$admin/triggers"
touch "$root/$admin/status" "$root/$admin/available"
# Everything but dpkg's own database, which purging rewrites.
listing() { (cd "$root" && find . -path "./$admin" -prune -o -print | sort); }
listing >"$work/before"

# The root holds no libraries, so the dependencies cannot be met there; the
# package's own files and scripts are what is tested.
dpkg --root="$root" --force-depends --force-script-chrootless -i "$deb" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "install-walk: dpkg -i failed" >&2; exit 1; }
dpkg-query --admindir="$root/$admin" -W -f='${Status}\n' upgrade-wizard | grep -q "install ok installed" ||
  { echo "install-walk: dpkg did not install the package" >&2; exit 1; }

bash "$walk" --in-place --exe "$root/usr/bin/upgrade-wizard" --sim "$sim" --ns "pk$$"

dpkg --root="$root" --force-script-chrootless --purge upgrade-wizard >"$work/purge.log" 2>&1 ||
  { cat "$work/purge.log"; echo "install-walk: dpkg --purge failed" >&2; exit 1; }
if dpkg-query --admindir="$root/$admin" -W upgrade-wizard >/dev/null 2>&1 &&
   ! dpkg-query --admindir="$root/$admin" -W -f='${Status}\n' upgrade-wizard | grep -q "not-installed"; then
  echo "install-walk: dpkg still knows the package after the purge" >&2; exit 1
fi
if ls "$root/$admin/info"/upgrade-wizard.* >/dev/null 2>&1; then
  echo "install-walk: the package's dpkg records remain: $(ls "$root/$admin/info")" >&2; exit 1
fi
listing | diff -u "$work/before" - || { echo "install-walk: the purge left files behind" >&2; exit 1; }
echo "installed, walked and purged: nothing left behind"
