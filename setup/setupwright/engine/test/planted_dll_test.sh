#!/usr/bin/env bash
# Runs the DLL probe from a folder that also holds planted msi.dll and wintrust.dll, once with Wine's usual
# DLL order and once with native DLLs preferred (a load by name would then take the planted ones).
#   planted_dll_test.sh PROBE_EXE PLANTED_DLL SCRATCH_DIR
set -euo pipefail
probe=$1
planted=$2
dir=$3
rm -rf "$dir"
mkdir -p "$dir"
cp "$probe" "$dir/probe.exe"
cp "$planted" "$dir/msi.dll"
cp "$planted" "$dir/wintrust.dll"
cd "$dir"
for overrides in "${WINEDLLOVERRIDES:-}" "${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}msi,wintrust=n,b"; do
  rc=0
  WINEDLLOVERRIDES="$overrides" wine ./probe.exe || rc=$?
  if [ -e planted-dll-loaded ] || [ "$rc" -ne 0 ]; then
    echo "planted DLL loaded or probe failed (exit $rc) with WINEDLLOVERRIDES=$overrides" >&2
    exit 1
  fi
done
echo "planted DLLs never loaded"
