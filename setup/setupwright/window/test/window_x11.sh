#!/usr/bin/env bash
# Runs a test program of the installer window on a real display (Xvfb, Wine's X11 driver) in a prefix of its
# own, with the product's font face mapped. When SETUPWRIGHT_SCREENSHOTS names a folder, it is emptied first
# and the screenshots the program writes there become PNG files.
#   window_x11.sh PREFIX PROGRAM [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
run_x11="$here/../../../../scripts/wine-x11-run.sh"
prefix=$1; shift
WINE_RUN="$run_x11 $prefix" "$here/wine_fonts.sh"
# Xvfb runs no window manager: Wine then draws the caption and the frame itself, so that they show (the
# caption's own face has no CJK characters under Wine).
"$run_x11" "$prefix" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null
shots=${SETUPWRIGHT_SCREENSHOTS:-}
if [ -n "$shots" ]; then
  rm -rf "$shots"
  mkdir -p "$shots"
fi
"$run_x11" "$prefix" "$@"
if [ -n "$shots" ]; then
  python3 "$here/bmp_to_png.py" "$shots"
  echo "screenshots in $shots:" $(cd "$shots" && ls)
fi
