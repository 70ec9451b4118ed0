#!/usr/bin/env bash
# Installs, builds and runs every test headless against fresh Firebird databases.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
export QT_QPA_PLATFORM=offscreen
LABELS=()
if ./scripts/start-firebird-server.sh; then
  echo "Serveur Firebird disponible : les tests 'server' sont lancés."
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  REPARATION_FB_PASSWORD=$($SUDO sed -n 's/^ISC_PASSWORD="\(.*\)"/\1/p' /etc/firebird/3.0/SYSDBA.password)
  export REPARATION_FB_PASSWORD
else
  echo "Serveur Firebird indisponible : les tests 'server' sont écartés."
  LABELS=(-LE server)
fi
cd build
ctest --output-on-failure --timeout 600 "${LABELS[@]}"
