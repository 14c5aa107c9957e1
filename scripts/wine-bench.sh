#!/usr/bin/env bash
# The Wine bench for the windows build's tests.
#   wine-bench.sh up PREFIX     make the prefix once (null display driver, no crash dialog), start a
#                               persistent wineserver and warm it with one launch
#   wine-bench.sh down PREFIX   stop that wineserver
# `up` may run twice at once (the test script starts it early, CTest's fixture runs it again): a lock keeps
# the second waiting for the first.
set -euo pipefail
action=${1:?up or down}
prefix=${2:?prefix}
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml,winemenubuilder.exe=d'
mkdir -p "$(dirname "$prefix")"

case "$action" in
  up)
    # Wine's processes must not inherit the lock's descriptor (a persistent server would hold it for good).
    exec 9>"$prefix.lock"
    flock 9
    if [ ! -f "$prefix/.bench-ready" ]; then
      rm -rf "$prefix"
      wineboot -i </dev/null >/dev/null 2>&1 9>&- || true
      wineserver -w 9>&-
      reg=$(mktemp --suffix=.reg)
      cat >"$reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Drivers]
"Graphics"="null"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
REG
      wine regedit /S "$(winepath -w "$reg" 9>&-)" </dev/null >/dev/null 2>&1 9>&-
      wineserver -w 9>&-
      rm -f "$reg"
      touch "$prefix/.bench-ready"
    fi
    exec 9>&-
    # A persistent server makes each later launch cost a fraction of a second. Start a fresh one: a server
    # that a test launch started by itself would hold the test's output pipe open, and CTest would wait on it.
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w
    wineserver -p </dev/null >/dev/null 2>&1
    wine cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 || true
    ;;
  down)
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w
    ;;
  *)
    echo "usage: $0 up|down PREFIX" >&2; exit 64 ;;
esac
