#!/usr/bin/env bash
# Installs the Debian 12 packages the program and its tests need.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n qt6-charts-dev
  libfbclient2 firebird3.0-server-core firebird-dev firebird3.0-utils
  libxlsxwriter-dev zlib1g-dev libfreexl-dev libssl-dev
  fonts-crosextra-carlito fonts-dejavu-core
  poppler-utils python3 xvfb imagemagick
  dpkg-dev desktop-file-utils appstream
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installation des paquets : ${missing[*]}"
  $SUDO apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
