#!/usr/bin/env bash
# Installs the Debian packages named on the command line that are missing.
# A package that brings a service (ser2net listens on the network once
# started), named or come as a dependency, is installed with it neither
# started nor enabled for the next boot: the tests start the daemons they
# need themselves, on loopback, and stop them.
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
# policy-rc.d answering 101 is Debian's way of saying "start no service
# during this installation"; one already there is left as it is.
policy=${POLICY_RC_D:-/usr/sbin/policy-rc.d}
placed=""
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
  $sudo chmod 755 "$policy"
  placed=yes
fi
trap '[ -n "$placed" ] && $sudo rm -f "$policy"' EXIT
installed() { dpkg-query -W -f='${Package}\n' 2>/dev/null | sort -u; }
before=$(installed)
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}"
# The services to disable are those of every package this installation
# brought, the dependencies too (x11-common, procps, console-setup...), not
# only those named.
brought=$(comm -13 <(printf '%s\n' "$before") <(installed))
# What the packages enabled for the next boot is disabled, and anything that
# started all the same is stopped. A package ships no unit or no init script
# more often than not: finding none is no failure.
units_of() {
  dpkg -L "$1" 2>/dev/null | grep -E "$2" || true
}
for pkg in $brought; do
  while read -r unit; do
    [ -n "$unit" ] || continue
    name=$(basename "$unit")
    if command -v systemctl >/dev/null; then
      $sudo systemctl disable --now "$name" >/dev/null 2>&1 || $sudo systemctl disable "$name" >/dev/null 2>&1 || true
    elif command -v deb-systemd-helper >/dev/null; then
      # No systemd here (a container, a chroot): the package's scripts
      # still linked the unit into its targets for the next boot. The
      # helper acts only for the package whose unit it is.
      $sudo env DPKG_MAINTSCRIPT_PACKAGE="$pkg" deb-systemd-helper disable "$name" >/dev/null 2>&1 || true
    fi
  done < <(units_of "$pkg" '^/(usr/)?lib/systemd/system/[^/]+\.(service|socket|timer|path)$')
  while read -r script; do
    [ -n "$script" ] || continue
    name=$(basename "$script")
    if command -v update-rc.d >/dev/null; then
      $sudo update-rc.d "$name" disable >/dev/null 2>&1 || true
    fi
    $sudo service "$name" stop >/dev/null 2>&1 || true
  done < <(units_of "$pkg" '^/etc/init\.d/[^/]+$')
done
