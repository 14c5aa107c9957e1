#!/usr/bin/env bash
# Builds the ten Windows deliverables (MinGW-w64 cross build, release settings) into one folder.
#   scripts/build.sh [OUTPUT_DIR]    default: dist/windows
# Installs the toolchain first when it is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/dist/windows}
command -v x86_64-w64-mingw32-g++-posix >/dev/null && [ -f /usr/share/java/junit-platform-console-standalone.jar ] \
  && ls "$root"/build/deps/lua/lua5.4-*/src/lapi.c >/dev/null 2>&1 || "$root/scripts/setup.sh"
jobs=$(nproc)
cd "$root"
cmake --preset release ${PROJECT_CMAKE_ARGS:-} >/dev/null
cmake --build --preset release -j "$jobs"
cmake --install "$root/build/release-windows" --prefix "$out" >/dev/null
echo "deliverables in $out:"
ls -1 "$out"
