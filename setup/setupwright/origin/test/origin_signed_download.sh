#!/usr/bin/env bash
# A signed copy of the origin probe, saved like a browser download: a token file name, a zone stream (a
# sibling file under Wine) and the origin data certificate in its signature, whose slot is patched after
# signing. Checks what the probe reports for each form, and that the patched signature still verifies.
#   origin_signed_download.sh PROBE_EXE WORK_DIR HOST DISPLAY_NAME
set -euo pipefail
probe=${1:?probe exe}
work=${2:?work folder}
host=${3:?accepted host}
prefix="${4:?product display name}-"
token=AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_abcde
other=zYxWvUtSrQpOnMlKjIhGfEdCbA9876543210_-ZZZZZ
rm -rf "$work"
mkdir -p "$work"
cd "$work"

# A self-made signing certificate, and the self-issued origin data certificate whose extension value is the
# 256-byte slot: marker, 43 zero bytes, terminator, zeros.
openssl req -x509 -newkey rsa:2048 -nodes -keyout signer.key -out signer.crt -days 2 -subj "/CN=Origin Test Signer" \
  -addext "keyUsage=digitalSignature" -addext "extendedKeyUsage=codeSigning" 2>/dev/null
slot_hex=$( { printf 'ZUNTH_PC_ORIGIN_V1:'; head -c 237 /dev/zero; } | od -An -v -tx1 | tr -d ' \n')
openssl req -x509 -newkey rsa:2048 -nodes -keyout origin.key -out origin.crt -days 2 \
  -subj "/CN=ZUNTH Download Origin Data" \
  -addext "2.25.170141183460469231731687303715884105727=DER:$slot_hex" 2>/dev/null

named="${prefix}web--at-$token.exe"
osslsigncode sign -certs signer.crt -key signer.key -ac origin.crt -n "Origin probe" -in "$probe" -out "$named" \
  >/dev/null
printf '[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://%s/get/%s?at=%s\r\n' "$host" "$named" "$token" \
  >"$named:Zone.Identifier"

failures=0
expect() {  # expect EXE "status token transport"
  local got
  got=$(wine "$1" 2>/dev/null | tr -d '\r')
  if [ "$got" = "$2" ]; then
    echo "ok   $(basename "$1"): $got"
  else
    echo "FAIL $(basename "$1"): got '$got', expected '$2'"
    failures=$((failures + 1))
  fi
}
# Writes `value` into the slot that follows the marker, in place. The certificate table ends the file; the
# program's own code holds the marker too, further up.
patch_slot() {
  python3 - "$1" "$2" <<'PY'
import sys
path, value = sys.argv[1], sys.argv[2].encode()
data = bytearray(open(path, "rb").read())
at = data.rindex(b"ZUNTH_PC_ORIGIN_V1:") + 19
data[at:at + 43] = value
open(path, "wb").write(data)
PY
}
verify() {
  if osslsigncode verify -CAfile signer.crt -in "$1" >verify.log 2>&1; then
    echo "ok   $(basename "$1"): signature verifies"
  else
    echo "FAIL $(basename "$1"): signature does not verify"; cat verify.log
    failures=$((failures + 1))
  fi
}

expect "$named" "found $token ads_and_filename"
verify "$named"

# The download service writes the token into the slot: the certificate decides.
cp "$named" "${prefix}web--at-$token (1).exe"
patch_slot "${prefix}web--at-$token (1).exe" "$token"
expect "${prefix}web--at-$token (1).exe" "found $token certificate"
verify "${prefix}web--at-$token (1).exe"

cp "$named" "${prefix}web--at-$token (2).exe"
patch_slot "${prefix}web--at-$token (2).exe" "$other"
expect "${prefix}web--at-$token (2).exe" "conflict - -"

cp "$named" "${prefix}0.1.94.exe"
expect "${prefix}0.1.94.exe" "no_stream - -"

# The unsigned probe under the token name: no table, the name alone.
cp "$probe" "${prefix}web--at-$other.exe"
expect "${prefix}web--at-$other.exe" "found $other filename"

[ "$failures" -eq 0 ]
