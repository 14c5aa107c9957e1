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

configure() {
  local tree=$1; shift
  cmake -S "$root" -B "$root/build/$tree" -G Ninja ${PROJECT_CMAKE_ARGS:-} "$@" >/dev/null
}

for tree in "${trees[@]}"; do
  case "$tree" in
    linux) configure linux -DCMAKE_BUILD_TYPE=RelWithDebInfo ;;
    asan) configure asan -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON ;;
    windows)
      configure windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo
      # The first Wine prefix takes ~20 s: make it while the compiler runs.
      "$root/scripts/wine-bench.sh" up "$root/build/windows/wineprefix" >/dev/null 2>&1 &
      ;;
    *) echo "unknown tree $tree" >&2; exit 64 ;;
  esac
done

status=0
for tree in "${trees[@]}"; do
  echo "== $tree: build"
  cmake --build "$root/build/$tree" -j "$jobs"
done
wait || true
for tree in "${trees[@]}"; do
  echo "== $tree: test"
  (cd "$root/build/$tree" && ctest --output-on-failure -j "$jobs" --timeout 600) || status=1
done
exit $status
