#!/usr/bin/env bash
# Installs and starts a Firebird server listening on loopback only, for the tests that go
# through a server as a client workstation does. Exits non-zero when it cannot.
set -uo pipefail
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

if ! dpkg-query -W -f='${Status}' firebird3.0-server 2>/dev/null | grep -q "install ok installed"; then
  $SUDO apt-get update -qq >/dev/null 2>&1
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq firebird3.0-server >/dev/null 2>&1 || exit 1
fi
CONF=/etc/firebird/3.0/firebird.conf
grep -q '^RemoteBindAddress' "$CONF" 2>/dev/null ||
  echo 'RemoteBindAddress = 127.0.0.1' | $SUDO tee -a "$CONF" >/dev/null
# Lock files left in the server's lock folder by an embedded engine run as another user keep
# the server from logging anyone in: hand them to the server's user.
if [ -d /tmp/firebird ] && [ -n "$(find /tmp/firebird ! -user firebird -print -quit 2>/dev/null)" ]; then
  $SUDO /etc/init.d/firebird3.0 stop >/dev/null 2>&1 || true
  $SUDO chown -R firebird:firebird /tmp/firebird
fi
if ! (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; then
  $SUDO /etc/init.d/firebird3.0 start >/dev/null 2>&1 || $SUDO service firebird3.0 start >/dev/null 2>&1 || true
  for _ in $(seq 1 20); do
    (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null && break
    sleep 0.5
  done
fi
(exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null || exit 1
exit 0
