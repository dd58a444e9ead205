#!/usr/bin/env bash
# Installs the Debian packages named on the command line that are missing.
set -euo pipefail
missing=()
for pkg in "$@"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}"
# The mosquitto package starts a broker as a system service where services
# run. The tests start brokers of their own on free loopback ports; none is
# left running or listening: the service is stopped and disabled.
if printf '%s\n' "${missing[@]}" | grep -qx mosquitto; then
  echo "Stopping and disabling the mosquitto system service (the tests start their own brokers)"
  if command -v systemctl >/dev/null 2>&1 && [ -d /run/systemd/system ]; then
    $sudo systemctl disable --now mosquitto.service || true
  fi
  if [ -x /etc/init.d/mosquitto ]; then
    $sudo /etc/init.d/mosquitto stop >/dev/null 2>&1 || true
    $sudo update-rc.d mosquitto disable >/dev/null 2>&1 || true
  fi
fi
