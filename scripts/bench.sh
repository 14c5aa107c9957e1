#!/usr/bin/env bash
# Builds and runs Google Benchmark programs (optimised linux build in build/bench); never part of the tests.
#   scripts/bench.sh TARGET [benchmark flags...]     e.g. scripts/bench.sh tableseer_preprocess_bench
#   scripts/bench.sh --list                          names of the benchmark targets
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" >/dev/null
# Benchmark-only peers, installed only when their benchmark is asked for (never by setup.sh).
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
need_package() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed' && return 0
  echo "bench: installing $1"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends --no-upgrade "$1" >/dev/null
}
case "${1:-}" in
  tableseer_roi_bench) need_package libopencv-dev ;;
esac
cd "$root"
cmake --preset bench ${PROJECT_CMAKE_ARGS:-} >/dev/null
if [ "${1:-}" = "--list" ]; then
  cmake --build --preset bench --target help | sed -n 's/^\([a-z0-9_]*_bench\): phony$/\1/p'
  exit 0
fi
target=${1:?benchmark target}; shift
cmake --build --preset bench -j "$(nproc)" --target "$target"
exec "$root/build/bench/bin/$target" "$@"
