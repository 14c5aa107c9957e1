#!/usr/bin/env bash
# Makes the log-path fixture from Linux (links that Wine cannot make) and runs the hold test on it.
#   log_path_hold_test.sh TEST_EXE SCRATCH_DIR
set -euo pipefail
exe=$1
dir=$2
rm -rf "$dir"
mkdir -p "$dir/plain/BrinmoorWindowsInstaller" "$dir/target" "$dir/linked" "$dir/hard/BrinmoorWindowsInstaller" \
  "$dir/filefolder"
echo plain >"$dir/plain/BrinmoorWindowsInstaller/msi-install.log"
echo target >"$dir/target/msi-install.log"
ln -s "$dir/target" "$dir/linked/BrinmoorWindowsInstaller"
echo other >"$dir/hard/other"
ln "$dir/hard/other" "$dir/hard/BrinmoorWindowsInstaller/msi-install.log"
ln "$dir/hard/other" "$dir/hard/BrinmoorWindowsInstaller/launch-diagnostics.log"
echo file >"$dir/filefolder/BrinmoorWindowsInstaller"
SETUP_LOG_FIXTURE="Z:$(echo "$dir" | tr / '\\')" wine "$exe" --gtest_brief=1
