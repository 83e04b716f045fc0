#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only as root,
# only what is missing).
set -euo pipefail
PACKAGES=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-mixer-dev libgl1-mesa-dev libgl1-mesa-dri libegl-mesa0 libegl1
  libpng-dev libjpeg-dev zlib1g-dev libvorbis-dev libogg-dev libfreetype-dev
  libcurl4-openssl-dev libcairo2-dev fonts-comic-neue fonts-dejavu-core
  libmicrohttpd-dev libsqlite3-dev libsodium-dev
  googletest libgtest-dev libbenchmark-dev
  xvfb xauth openbox xdotool x11-utils imagemagick curl
  clang libclang-rt-14-dev
  python3 locales
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "Missing packages (run as root to install): ${missing[*]}" >&2
  fi
fi
