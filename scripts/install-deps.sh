#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the programs need, only when one is missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-charts-dev qt6-webengine-dev libqt6opengl6-dev libqt6sql6-sqlite
  zlib1g-dev libdeflate-dev libsodium-dev libsqlite3-dev sqlite3 libpq-dev postgresql libssl-dev openssl
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool fonts-noto-cjk adwaita-icon-theme imagemagick
  libzip-dev libpugixml-dev libxlsxwriter-dev libfreexl-dev libreoffice-calc-nogui cups-client
  zbar-tools poppler-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
