#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: when everything is present it
# only checks and returns within a second.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang clang-format libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
  libgrpc++-dev protobuf-compiler-grpc libprotobuf-dev protobuf-compiler
  libsqlite3-dev sqlite3 libpq-dev postgresql libssl-dev openssl
  libxlsxwriter-dev libreoffice-calc-nogui
  libzip-dev libfreexl-dev libuchardet-dev libcsv-dev
  libgtest-dev libgmock-dev libbenchmark-dev poppler-utils
  fonts-wqy-microhei
  dpkg-dev lintian systemd desktop-file-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
