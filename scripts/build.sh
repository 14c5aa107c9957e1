#!/usr/bin/env bash
# Builds the ten Windows deliverables (MinGW-w64 cross build, release settings) into one folder.
#   scripts/build.sh [OUTPUT_DIR]    default: dist/windows
# The binaries ship without debug sections; their debug information goes to OUTPUT_DIR/debug/<name>.debug,
# which each binary names in its debug link. Installs the toolchain first when it is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/dist/windows}")
command -v x86_64-w64-mingw32-g++-posix >/dev/null && [ -f /usr/share/java/junit-platform-console-standalone.jar ] \
  && ls "$root"/build/deps/lua/lua5.4-*/src/lapi.c >/dev/null 2>&1 || "$root/scripts/setup.sh"
jobs=$(nproc)
cd "$root"
cmake --preset release ${PROJECT_CMAKE_ARGS:-} >/dev/null
cmake --build --preset release -j "$jobs"
cmake --install "$root/build/release-windows" --prefix "$out" >/dev/null

objcopy=x86_64-w64-mingw32-objcopy
mkdir -p "$out/debug"
for bin in "$out"/*.dll "$out"/*.exe; do
  [ -f "$bin" ] || continue
  # A binary installed unchanged from an earlier run is split already: its debug file stays as it is.
  x86_64-w64-mingw32-objdump -h "$bin" | grep -q ' \.debug_' || continue
  debug="$out/debug/$(basename "$bin").debug"
  "$objcopy" --only-keep-debug "$bin" "$debug"
  "$objcopy" --strip-debug "$bin"
  "$objcopy" --add-gnu-debuglink="$debug" "$bin"
done
echo "deliverables in $out:"
ls -1 "$out" "$out/debug"
