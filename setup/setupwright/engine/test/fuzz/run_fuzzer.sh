#!/usr/bin/env bash
# Builds one libFuzzer target with clang (-fsanitize=fuzzer,address,undefined) and runs it for a bounded time,
# starting from its seed files (copied, so the seeds stay as they are). Exit code non-zero when it finds
# anything.
#   run_fuzzer.sh CLANGXX WORK_DIR SECONDS SEED_DIR -- COMPILER_ARGS...
set -euo pipefail
clang=$1
work=$2
seconds=$3
seeds=$4
shift 4
[ "${1:-}" = "--" ] && shift
mkdir -p "$work"
corpus="$work/corpus"
rm -rf "$corpus"
mkdir -p "$corpus"
cp "$seeds"/* "$corpus"/
"$clang" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined "$@" -o "$work/fuzzer"
# One worker, bounded in time: the machine is shared.
"$work/fuzzer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/" "$corpus"
