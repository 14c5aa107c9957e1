#!/usr/bin/env bash
# Makes the flow's link fixtures from Linux (Wine cannot make links) and runs the Wine checks of the flow:
#   flow_win_test.sh TEST_EXE SETUPWRIGHT_EXE PROBE_EXE PLANTED_DLL SCRATCH_DIR
set -euo pipefail
test_exe=$1 setupwright=$2 probe=$3 planted=$4 dir=$5
winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }
rm -rf "$dir"
mkdir -p "$dir/target" "$dir/linked" "$dir/hard/BrinmoorWindowsInstaller" "$dir/linktarget/deep"

# Log paths: a linked log folder, and a log with a second name.
ln -s "$dir/target" "$dir/linked/BrinmoorWindowsInstaller"
echo victim >"$dir/hard/victim"
ln "$dir/hard/victim" "$dir/hard/BrinmoorWindowsInstaller/msi-install.log"

# Old installation folders with an inner link to a folder outside, and one that is a link itself.
echo keep >"$dir/linktarget/keep.txt"
echo keep >"$dir/linktarget/deep/keep2.txt"
for old in old old2 old3; do
  mkdir -p "$dir/$old/sub"
  echo a >"$dir/$old/a.txt"
  echo b >"$dir/$old/sub/b.txt"
  ln -s "$dir/linktarget" "$dir/$old/inner"
done
ln -s "$dir/linktarget" "$dir/junction"

# An old installation folder with entries whose names Win32 path parsing changes ("x." and "y " lose their
# last character, ".. " names the folder's parent), and what stands beside it.
mkdir -p "$dir/dots/old/.. " "$dir/dots/old/sub." "$dir/dots/sibling"
echo a >"$dir/dots/old/x."
echo b >"$dir/dots/old/y "
echo c >"$dir/dots/old/.. /inner.txt"
echo d >"$dir/dots/old/sub./deep."
echo keep >"$dir/dots/keep.txt"
echo keep >"$dir/dots/sibling/keep.txt"

FLOW_FIXTURE=$(winpath "$dir") FLOW_SETUPWRIGHT=$(winpath "$setupwright") wine "$test_exe" --gtest_brief=1
# Seen from Linux as well: the old folder went, and only it.
[ ! -e "$dir/dots/old" ] || { echo "FAIL: dots/old is still there"; exit 1; }
[ "$(cd "$dir/dots" && find . | sort | tr '\n' ' ')" = ". ./keep.txt ./sibling ./sibling/keep.txt " ] ||
  { echo "FAIL: beside dots/old:" $(cd "$dir/dots" && find .); exit 1; }

# A planted msi.dll beside the installer never loads, even when the system prefers a DLL of that name found on
# the search path (msi=n,b); the control shows that a load by name does pick it up. The planted DLL leaves a
# marker in the current folder and ends the process with 99.
mkdir -p "$dir/planted"
cp "$setupwright" "$dir/planted/setupwright.exe"
cp "$probe" "$dir/planted/flow_probe.exe"
cp "$planted" "$dir/planted/msi.dll"
overrides="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}msi=n,b"
code=0
(cd "$dir/planted" && WINEDLLOVERRIDES=$overrides wine ./setupwright.exe --zunth-elevated-install \
  --install-dir 'Q:\none' --log-path '' >/dev/null 2>&1) || code=$?
if [ -e "$dir/planted/planted-dll-loaded" ] || [ "$code" -eq 99 ]; then
  echo "FAIL: the elevated instance loaded the planted msi.dll"; exit 1
fi
[ "$code" -ne 0 ] || { echo "FAIL: installing into Q:\\none reported success"; exit 1; }
control=0
(cd "$dir/planted" && WINEDLLOVERRIDES=$overrides wine ./flow_probe.exe load-by-name >/dev/null 2>&1) || control=$?
[ "$control" -eq 99 ] || { echo "FAIL: control: a load by name did not pick up the planted DLL"; exit 1; }
echo "planted msi.dll: not loaded by the elevated instance (exit $code), loaded by name in the control"

# Run from a path of more than 300 units: the whole path is read, and the start that Wine refuses without an
# error code is a failure (1603), not a success.
long="$dir/long"
for i in 1 2 3 4 5 6 7; do long="$long/folder-with-a-rather-long-name-number-$i"; done
mkdir -p "$long"
cp "$probe" "$long/flow_probe.exe"
out=$(wine "$long/flow_probe.exe" run-elevated 2>/dev/null | tr -d '\r')
echo "$out"
expected=$(winpath "$long/flow_probe.exe")
echo "$out" | grep -qx "own_error=0 own_length=${#expected}" || { echo "FAIL: own path not read whole"; exit 1; }
echo "$out" | grep -qxF "own=$expected" || { echo "FAIL: own path differs"; exit 1; }
result=$(echo "$out" | sed -n 's/^result=//p')
[ "$result" != 0 ] || { echo "FAIL: a failed start reported success"; exit 1; }
# From a short path the same start works.
cp "$probe" "$dir/flow_probe.exe"
wine "$dir/flow_probe.exe" run-elevated 2>/dev/null | tr -d '\r' | grep -qx 'result=0' \
  || { echo "FAIL: elevated start from a short path"; exit 1; }
echo "flow Wine checks passed"
