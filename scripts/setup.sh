#!/usr/bin/env bash
# Installs what the builds and tests need on a fresh Debian 12 machine, and fetches the
# Lua source tree that the Windows build compiles. Safe to run again: it only does what is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  cmake ninja-build g++ pkg-config dpkg-dev
  googletest libgtest-dev libbenchmark-dev
  openjdk-17-jdk-headless junit5
  liblua5.4-dev
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 xvfb xauth
  wixl msitools osslsigncode fonts-wqy-microhei
  openssl
  python3
)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

updated=0
apt_update() { [ "$updated" -eq 1 ] || { as_root apt-get update -qq; updated=1; }; }

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  apt_update
  log=$(mktemp)
  if ! as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends --no-upgrade \
      "${missing[@]}" >"$log" 2>&1; then
    cat "$log"; rm -f "$log"; exit 1
  fi
  rm -f "$log"
fi

# Lua 5.4 for the Windows build: Debian's patched source package (no MinGW Lua is packaged).
lua_dir="$root/build/deps/lua"
if ! ls "$lua_dir"/lua5.4-*/src/lapi.c >/dev/null 2>&1; then
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ /etc/apt/sources.list 2>/dev/null \
     && ! grep -qs '^deb-src' /etc/apt/sources.list 2>/dev/null; then
    src=/etc/apt/sources.list.d/debian.sources
    uris=$(awk '/^URIs:/{print $2; exit}' "$src" 2>/dev/null || true)
    seculine=$(awk '/^URIs:/{u=$2} /^Suites:.*security/{print u; exit}' "$src" 2>/dev/null || true)
    signed=$(awk '/^Signed-By:/{print $2; exit}' "$src" 2>/dev/null || true)
    : "${uris:=http://deb.debian.org/debian}"
    : "${seculine:=http://deb.debian.org/debian-security}"
    : "${signed:=/usr/share/keyrings/debian-archive-keyring.gpg}"
    as_root tee /etc/apt/sources.list.d/project-deb-src.sources >/dev/null <<SRC
Types: deb-src
URIs: $uris
Suites: bookworm bookworm-updates
Components: main
Signed-By: $signed

Types: deb-src
URIs: $seculine
Suites: bookworm-security
Components: main
Signed-By: $signed
SRC
    updated=0
  fi
  apt_update
  mkdir -p "$lua_dir"
  (cd "$lua_dir" && apt-get source -qq lua5.4 >/dev/null 2>&1 || apt-get source lua5.4)
  ls "$lua_dir"/lua5.4-*/src/lapi.c >/dev/null
fi
echo "setup: ready"
