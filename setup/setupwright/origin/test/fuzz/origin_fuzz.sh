#!/usr/bin/env bash
# Builds the origin parsers' libFuzzer targets with clang (ASan and UBSan) and runs each for a bounded time
# on seeds made from the readers' own cases.
#   origin_fuzz.sh CLANGXX SOURCE_DIR WORK_DIR SECONDS [INCLUDE_DIRS]   (INCLUDE_DIRS joined by ":")
set -euo pipefail
clangxx=${1:?clang++}
src=${2:?setupwright source folder}
work=${3:?work folder}
seconds=${4:?seconds per target}
includes=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work/obj"

flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$src" -I"$src/test" -I"$here")
IFS=: read -r -a extra <<<"$includes"
for dir in "${extra[@]}"; do [ -z "$dir" ] || flags+=(-I"$dir"); done
objects=()
for unit in origin_result origin_filename origin_zone origin_certificate; do
  "$clangxx" "${flags[@]/-fsanitize=fuzzer,/-fsanitize=fuzzer-no-link,}" -c "$src/$unit.cpp" -o "$work/obj/$unit.o"
  objects+=("$work/obj/$unit.o")
done

token=AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_abcde
other=zYxWvUtSrQpOnMlKjIhGfEdCbA9876543210_-ZZZZZ
exe=https://dl.tallisk.test/get/Tallisk-setup.exe

seed() {  # seed TARGET NAME < bytes
  mkdir -p "$work/seeds/$1"
  cat >"$work/seeds/$1/$2"
}
utf16() { printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE; }

# File names.
n=0
for name in "Tallisk-web--at-$token.exe" "Tallisk-web--at-$token (1).exe" \
    "AI-Brinmoor-a_b-c--at-$token (999999).exe" "Tallisk--at-$token.exe" \
    "Tallisk-web--at-$token (01).exe" "Tallisk-web--at-$token.EXE" "Tallisk-0.1.94.exe" "Other-x--at-$token.exe" \
    "Tallisk-web--at-${token:0:42}.exe" "Tallisk-Ｄ--at-$token.exe" "a:b\\c/d"; do
  utf16 "$name" | seed filename "s$((n++))"
done

# Addresses.
n=0
for address in "$exe?at=$token" "$exe?x=1&at=$token&" "$exe?at=$token&at=$token" "$exe?a%74=${token/-/%2D}" \
    "https://DL.Tallisk.TEST/x.EXE?at=$token" "https://dl.tallisk.test/page?at=$token" "$exe?x=%0A" "$exe#f" \
    "http://dl.tallisk.test/x.exe" "https://u@dl.tallisk.test:443/x.exe" "$exe?at=+%%"; do
  printf '%s' "$address" | seed url "s$((n++))"
done

# Zone streams.
n=0
for zone in "[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=$exe?at=$token\r\nReferrerUrl=https://other.test/?at=$token\r\n" \
    "[ZoneTransfer]\nHostUrl=$exe\nReferrerUrl=https://dl.tallisk.test/p?at=$other\n" \
    "[ZoneTransfer]\r\nHostUrl=$exe\r\nHostUrl=$exe\r\n" "[ZoneTransfer]\r\n[Other]\r\n[ZoneTransfer]\r\n" \
    "[zonetransfer]\r\nhosturl=x\r\n"; do
  printf "$zone" | seed zone "s$((n++))"
  { printf '\xef\xbb\xbf'; printf "$zone"; } | seed zone "s$((n++))"
  { printf '\xff\xfe'; printf "$zone" | iconv -f ASCII -t UTF-16LE; } | seed zone "s$((n++))"
  { printf '\xfe\xff'; printf "$zone" | iconv -f ASCII -t UTF-16BE; } | seed zone "s$((n++))"
done

# Certificate tables and files: a minimal PE with its table at 0x200 (PE32+ and PE32).
slot() { printf 'ZUNTH_PC_ORIGIN_V1:%s' "$1"; head -c $((256 - 19 - ${#1})) /dev/zero; }
zeros() { head -c "$1" /dev/zero; }
pe() {  # pe MAGIC_BYTES DIRECTORY_OFFSET < table
  local table; table=$(mktemp); cat >"$table"
  local size; size=$(stat -c %s "$table")
  python3 - "$1" "$2" "$size" "$table" <<'PY'
import struct, sys
magic, directory, size, table = int(sys.argv[1], 16), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
f = bytearray(0x200)
f[0:2] = b"MZ"; f[60:64] = struct.pack("<i", 0x80); f[0x80:0x84] = b"PE\0\0"
f[0x98:0x9a] = struct.pack("<H", magic); f[0x98 + directory:0x98 + directory + 8] = struct.pack("<II", 0x200, size)
sys.stdout.buffer.write(bytes(f) + open(table, "rb").read())
PY
  rm -f "$table"
}
{ slot "$token"; } | seed certificate s0
{ printf 'ZUNTH_PC_ORIGIN_V1:'; zeros 237; } | seed certificate s1
{ slot "$token"; slot "$other"; } | seed certificate s2
{ printf 'ZUNTH_PC_ORIGIN_V1:%sx' "$token"; } | seed certificate s3
slot "$token" | pe 20b 144 | seed certificate s4
{ printf 'ZUNTH_PC_ORIGIN_V1:'; zeros 237; } | pe 10b 128 | seed certificate s5
printf 'ZUNT' | pe 20b 144 | seed certificate s6

status=0
for target in filename zone url certificate; do
  "$clangxx" "${flags[@]}" "$here/origin_${target}_fuzz.cpp" "${objects[@]}" -o "$work/origin_${target}_fuzz"
  mkdir -p "$work/corpus/$target" "$work/artifacts"
  echo "== origin_${target}_fuzz: ${seconds}s"
  if ! "$work/origin_${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/artifacts/${target}-" "$work/corpus/$target" "$work/seeds/$target" \
      2>"$work/$target.log"; then
    tail -n 40 "$work/$target.log"
    status=1
  else
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$work/$target.log" | tail -n 2 || true
  fi
done
exit $status
