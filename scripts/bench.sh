#!/usr/bin/env bash
# Builds and runs Google Benchmark programs (optimised linux build in build/bench); never part of the tests.
#   scripts/bench.sh TARGET [benchmark flags...]     e.g. scripts/bench.sh tableseer_preprocess_bench
#   scripts/bench.sh --list                          names of the benchmark targets
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" >/dev/null
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=ON \
  -DBUILD_TESTS=OFF ${PROJECT_CMAKE_ARGS:-} >/dev/null
if [ "${1:-}" = "--list" ]; then
  cmake --build "$root/build/bench" --target help | awk '/_bench$/ {print $2}' | sed 's/:$//'
  exit 0
fi
target=${1:?benchmark target}; shift
cmake --build "$root/build/bench" -j "$(nproc)" --target "$target"
exec "$root/build/bench/bin/$target" "$@"
