#!/usr/bin/env bash
# The whole check on a fresh machine: installs what is missing, builds the linux, sanitizer and windows
# trees, and runs every test (JUnit on the real JVM, GoogleTest natively, under the sanitizers and under Wine).
#   scripts/test.sh [linux|asan|windows ...]   default: all three
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
trees=("$@")
[ ${#trees[@]} -gt 0 ] || trees=(linux asan windows)
jobs=$(nproc)

# Each tree is a CMake preset (CMakePresets.json); PROJECT_CMAKE_ARGS adds configure settings.
for tree in "${trees[@]}"; do
  case "$tree" in
    linux|asan|windows) ;;
    *) echo "unknown tree $tree" >&2; exit 64 ;;
  esac
  (cd "$root" && cmake --preset "$tree" ${PROJECT_CMAKE_ARGS:-} >/dev/null)
  if [ "$tree" = windows ]; then
    # The first Wine prefix takes ~20 s: make it while the compiler runs.
    "$root/scripts/wine-bench.sh" up "$root/build/windows/wineprefix" >/dev/null 2>&1 &
  fi
done

status=0
for tree in "${trees[@]}"; do
  echo "== $tree: build"
  (cd "$root" && cmake --build --preset "$tree" -j "$jobs")
done
wait || true
for tree in "${trees[@]}"; do
  echo "== $tree: test"
  (cd "$root" && ctest --preset "$tree" -j "$jobs") || status=1
done
exit $status
