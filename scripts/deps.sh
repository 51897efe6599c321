#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need. Quiet when all is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang
  liblua5.4-dev lua5.4
  libprotobuf-dev protobuf-compiler
  rapidjson-dev zlib1g-dev liblz4-dev nettle-dev
  libasio-dev libcurl4-openssl-dev libstb-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev libcpp-httplib-dev
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "deps: installing ${missing[*]}"
SUDO=""
[[ $(id -u) -ne 0 ]] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
