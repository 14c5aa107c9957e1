#!/usr/bin/env bash
# Runs one Windows program under Wine with a real X display (Xvfb) and Wine's X11 driver, in a prefix of
# its own: Wine's Direct3D needs OpenGL, which the headless bench (null display driver) lacks.
#   wine-x11-run.sh PREFIX PROGRAM [ARGS...]
# The prefix is made on first use (a lock keeps parallel uses apart); its wineserver ends with the run.
set -euo pipefail
if [ "${1:-}" != "--on-display" ]; then
  exec xvfb-run -a -s "-screen 0 1600x900x24" "$0" --on-display "$@"
fi
shift
prefix=${1:?prefix}; shift
export WINEPREFIX=$prefix WINEDLLOVERRIDES='mscoree,mshtml,winemenubuilder.exe=d'
export WINEDEBUG=${WINEDEBUG:--all}
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
if [ ! -f "$prefix/.x11-ready" ]; then
  rm -rf "$prefix"
  WINEDEBUG=-all wineboot -i </dev/null >/dev/null 2>&1 || true
  wineserver -w
  reg=$(mktemp --suffix=.reg)
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\n"ShowCrashDialog"=dword:00000000\n' >"$reg"
  WINEDEBUG=-all wine regedit /S "$(winepath -w "$reg")" </dev/null >/dev/null 2>&1
  wineserver -w
  rm -f "$reg"
  touch "$prefix/.x11-ready"
fi
status=0
wine "$@" </dev/null || status=$?
wineserver -k >/dev/null 2>&1 || true
exit $status
