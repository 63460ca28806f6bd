#!/bin/sh
# Checks the framework's layering and where platform headers may appear.
#  1. A framework library includes only headers of its own layer or of the
#     layers below it:
#       core < platform < graphics < display < controls < app
#     (display: platform/Display.h and the backends, framework/CMakeLists.txt).
#     telnet/, tftp/, image/ and ui/ include only their own folder and the
#     framework; the protocol cores only their own folder and its core.
#  2. Windows headers only under framework/platform/win32/; POSIX and X11
#     headers only under framework/platform/linux/; nowhere else in
#     framework/, ui/, image/, telnet/, tftp/, app/ (tools/ and tests/ may).
# Usage: check-layers.sh SOURCE_DIR. Prints each finding; fails when any.
set -u
root=${1:-.}
cd "$root" || exit 2

layer_of() {
  case "$1" in
    framework/core/*) echo 0 core ;;
    framework/platform/Display.h|framework/platform/headless/*|\
    framework/platform/linux/X11Display.*|framework/platform/linux/PictureRuns.*|framework/platform/win32/Win32Display.cpp|framework/platform/win32/Win32SystemColors.*|\
    framework/platform/common/PresentCopy.*|framework/platform/common/DpiFromEnvironment.cpp) echo 3 display ;;
    framework/platform/*) echo 1 platform ;;
    framework/graphics/*) echo 2 graphics ;;
    framework/controls/*) echo 4 controls ;;
    framework/app/*) echo 5 app ;;
    *) echo "" ;;
  esac
}

findings=0
report() {
  echo "$1"
  findings=$((findings + 1))
}

# 1. Layers.
for file in $(find framework -name '*.h' -o -name '*.cpp' | sort); do
  set -- $(layer_of "$file")
  own=$1 own_name=$2
  for header in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\(framework\/[^"]*\)".*/\1/p' "$file"); do
    set -- $(layer_of "$header")
    [ $# -eq 2 ] || continue
    if [ "$1" -gt "$own" ]; then
      report "layer: $file ($own_name) includes $header ($2, a layer above)"
    fi
  done
done

# 1b. The components above the framework: telnet/, tftp/, image/ and ui/
#     know the framework but not each other nor app/; the protocol cores
#     (telnet/core, tftp/core) know only their own folder and the
#     framework's core, so they stay free of sockets and display.
for file in $(find ui image telnet tftp -name '*.h' -o -name '*.cpp' 2>/dev/null | sort); do
  area=${file%%/*}
  case "$file" in
    telnet/core/*|tftp/core/*) allowed="${file%/*}/ framework/core/" ;;
    *) allowed="$area/ framework/" ;;
  esac
  for header in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file"); do
    case "$header" in */*) ;; *) continue ;; esac  # a file beside it
    ok=0
    for prefix in $allowed; do
      case "$header" in "$prefix"*) ok=1 ;; esac
    done
    [ "$ok" = 1 ] || report "layer: $file includes $header (allowed: $allowed)"
  done
done

# 2. Platform headers. (Resource scripts, .rc, are Windows-only by nature.)
listing=$(mktemp) || exit 2
trap 'rm -f "$listing"' EXIT
windows='windows|winsock2?|ws2tcpip|winbase|winuser|wingdi|winnls|winternl|wininet|mswsock|shlobj|shellapi|shlwapi|objbase|knownfolders|commctrl|commdlg'
posix='sys/[^>]*|unistd|X11/[^>]*|fcntl|netinet/[^>]*|arpa/[^>]*|poll|netdb|spawn|pwd|dirent|pthread|dlfcn|termios|sched|fontconfig/[^>]*|ifaddrs|net/[^>]*'
for file in $(find framework ui image telnet tftp app \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) 2>/dev/null | sort); do
  case "$file" in
    framework/platform/win32/*) allowed=windows ;;
    framework/platform/linux/*) allowed=posix ;;
    *) allowed=none ;;
  esac
  if [ "$allowed" != windows ]; then
    grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($windows)\.h>" "$file" | while IFS= read -r line; do
      echo "platform: $file:$line (a Windows header outside framework/platform/win32/)"
    done
  fi
  if [ "$allowed" != posix ]; then
    grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($posix)(\.h)?>" "$file" | while IFS= read -r line; do
      echo "platform: $file:$line (a POSIX or X11 header outside framework/platform/linux/)"
    done
  fi
done > "$listing"
if [ -s "$listing" ]; then
  cat "$listing"
  findings=$((findings + $(wc -l < "$listing")))
fi

if [ "$findings" -gt 0 ]; then
  echo "$findings finding(s)"
  exit 1
fi
echo "framework layers and platform headers: no findings"
