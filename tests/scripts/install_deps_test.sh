#!/usr/bin/env bash
# scripts/install-deps.sh against stand-ins for dpkg-query, dpkg, apt-get,
# systemctl, deb-systemd-helper, update-rc.d, service and sudo, on a PATH
# that holds nothing else of the system's package tools: what it installs,
# what it disables and stops, and that it succeeds.
#
#   install_deps_test.sh PATH/TO/install-deps.sh
set -uo pipefail
script=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The few ordinary tools the script uses, and nothing else from the system.
tools="$scratch/tools"
mkdir -p "$tools"
for tool in bash env grep basename id tee chmod rm cat printf sort comm; do
  real=$(type -P "$tool") || continue
  ln -s "$real" "$tools/$tool"
done

# Each stand-in logs its call; the packages' state is a folder of files.
make_stubs() {
  local stubs=$1
  mkdir -p "$stubs"
  cat >"$stubs/dpkg-query" <<'EOF'
#!/bin/bash
# dpkg-query -W -f=FORMAT [PKG]: one package's status, or every name.
pkg=${!#}
case "$pkg" in
  -*) cd "$STATE/installed" && for p in *; do [ -e "$p" ] && echo "$p"; done; exit 0 ;;
esac
[ -e "$STATE/installed/$pkg" ] && printf 'install ok installed' && exit 0
exit 1
EOF
  cat >"$stubs/dpkg" <<'EOF'
#!/bin/bash
# dpkg -L PKG: the files the fixture gives the package.
[ "$1" = -L ] || exit 2
[ -e "$STATE/installed/$2" ] || exit 1
cat "$STATE/files/$2" 2>/dev/null
exit 0
EOF
  cat >"$stubs/apt-get" <<'EOF'
#!/bin/bash
policy=absent
[ -x "$POLICY_RC_D" ] && { "$POLICY_RC_D"; [ $? -eq 101 ] && policy=101; }
echo "apt-get $* (policy-rc.d: $policy)" >>"$STATE/log"
if [ "$1" = install ]; then
  for arg in "$@"; do
    case "$arg" in
      -*|install) ;;
      *) : >"$STATE/installed/$arg"
         # What the fixture says the package depends on comes with it.
         for dep in $(cat "$STATE/deps/$arg" 2>/dev/null); do : >"$STATE/installed/$dep"; done ;;
    esac
  done
fi
exit 0
EOF
  # The real helper acts only when called for a package's maintainer script.
  cat >"$stubs/deb-systemd-helper" <<'EOF'
#!/bin/bash
[ -n "${DPKG_MAINTSCRIPT_PACKAGE:-}" ] || { echo "was not called from dpkg" >&2; exit 1; }
echo "deb-systemd-helper $* (for $DPKG_MAINTSCRIPT_PACKAGE)" >>"$STATE/log"
EOF
  local logger
  for logger in systemctl update-rc.d service; do
    printf '#!/bin/bash\necho "%s $*" >>"$STATE/log"\nexit 0\n' "$logger" >"$stubs/$logger"
  done
  printf '#!/bin/bash\nexec "$@"\n' >"$stubs/sudo"
  chmod +x "$stubs"/*
}

passed=0
failed=0
check() {
  local name=$1 condition=$2
  if eval "$condition"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL [$case_name] $name"
    echo "  status: $status"
    sed 's/^/  log: /' "$STATE/log" 2>/dev/null
    sed 's/^/  out: /' "$scratch/out" 2>/dev/null
  fi
}

# A case: its name, the packages already installed, the files each package
# ships (PKG=FILE,FILE), the tools left out of PATH, then the packages asked
# for. DEPS (PKG=DEP,DEP) says what an installation brings beside.
run_case() {
  case_name=$1 already=$2 files=$3 without=$4
  shift 4
  export STATE="$scratch/$case_name"
  export POLICY_RC_D="$STATE/policy-rc.d"
  mkdir -p "$STATE/installed" "$STATE/files" "$STATE/deps"
  for entry in ${DEPS:-}; do
    tr ',' '\n' <<<"${entry#*=}" >"$STATE/deps/${entry%%=*}"
  done
  : >"$STATE/log"
  local pkg entry
  for pkg in $already; do : >"$STATE/installed/$pkg"; done
  for entry in $files; do
    tr ',' '\n' <<<"${entry#*=}" >"$STATE/files/${entry%%=*}"
  done
  make_stubs "$STATE/stubs"
  for pkg in $without; do rm -f "$STATE/stubs/$pkg"; done
  PATH="$STATE/stubs:$tools" "$tools/bash" "$script" "$@" >"$scratch/out" 2>&1
  status=$?
}

logged() { grep -qxF -- "$1" "$STATE/log"; }
not_logged() { ! grep -qF -- "$1" "$STATE/log"; }

# Nothing to install: no apt-get at all, no policy-rc.d left behind.
run_case nothing-missing "cmake tmux" "" "" cmake tmux
check "succeeds" '[ $status -eq 0 ]'
check "runs no apt-get" 'not_logged apt-get'
check "places no policy-rc.d" '[ ! -e "$POLICY_RC_D" ]'

# A package without a unit first, then one with a systemd unit and an init
# script: both installed with no service started, the unit disabled and
# stopped, the init script's links disabled and the daemon stopped.
run_case unit-after-plain "" "ser2net=/usr/sbin/ser2net,/lib/systemd/system/ser2net.service,/etc/init.d/ser2net,/etc/ser2net.yaml cmake=/usr/bin/cmake" "" cmake ser2net
check "succeeds" '[ $status -eq 0 ]'
check "installs both, with policy-rc.d refusing starts" 'logged "apt-get install -y -qq cmake ser2net (policy-rc.d: 101)"'
check "disables and stops the unit" 'logged "systemctl disable --now ser2net.service"'
check "disables the init script's links" 'logged "update-rc.d ser2net disable"'
check "stops the init script's daemon" 'logged "service ser2net stop"'
check "touches nothing of the plain package" 'not_logged "cmake.service"'
check "removes the policy-rc.d it placed" '[ ! -e "$POLICY_RC_D" ]'

# Only packages without a unit: the disable loop finds nothing and succeeds.
run_case plain-only "" "cmake=/usr/bin/cmake tmux=/usr/bin/tmux" "" cmake tmux
check "succeeds" '[ $status -eq 0 ]'
check "installs them" 'logged "apt-get install -y -qq cmake tmux (policy-rc.d: 101)"'
check "disables nothing" 'not_logged systemctl && not_logged update-rc.d'

# A service that comes as a dependency of a package asked for is disabled
# too; one of a package that was there before is not touched.
DEPS="tmux=x11-common,libevent" run_case dependency-unit "procps" "x11-common=/etc/init.d/x11-common libevent=/usr/lib/libevent.so procps=/etc/init.d/procps" "" tmux
check "succeeds" '[ $status -eq 0 ]'
check "disables the dependency's init script" 'logged "update-rc.d x11-common disable"'
check "leaves the one installed before alone" 'not_logged procps'

# No systemd (a container or a chroot): the links the package's scripts made
# for the next boot are removed all the same.
run_case no-systemctl "" "mosquitto=/usr/sbin/mosquitto,/lib/systemd/system/mosquitto.service,/etc/init.d/mosquitto man-db=/lib/systemd/system/man-db.timer,/usr/bin/man" "systemctl" mosquitto man-db
check "succeeds" '[ $status -eq 0 ]'
check "disables the unit's links" 'logged "deb-systemd-helper disable mosquitto.service (for mosquitto)"'
check "disables a timer's links" 'logged "deb-systemd-helper disable man-db.timer (for man-db)"'
check "disables the init script's links" 'logged "update-rc.d mosquitto disable"'

# A daemon that listens through a socket unit (gpsd: gpsd.socket on its
# port starts gpsd.service at the first connection) has the socket disabled
# and stopped as well as the service, with systemd and without; a template
# unit beside them fails to disable and holds nothing up.
gpsd_files="gpsd=/usr/sbin/gpsd,/lib/systemd/system/gpsd.service,/lib/systemd/system/gpsd.socket,/lib/systemd/system/gpsdctl@.service,/lib/udev/rules.d/60-gpsd.rules"
DEPS="gpsd-clients=gpsd" run_case socket-unit "" "$gpsd_files gpsd-clients=/usr/bin/gpsfake" "" gpsd-clients
check "succeeds" '[ $status -eq 0 ]'
check "disables and stops the socket" 'logged "systemctl disable --now gpsd.socket"'
check "disables and stops the service" 'logged "systemctl disable --now gpsd.service"'
DEPS="gpsd-clients=gpsd" run_case socket-unit-no-systemctl "" "$gpsd_files" "systemctl" gpsd-clients
check "succeeds" '[ $status -eq 0 ]'
check "disables the socket's links" 'logged "deb-systemd-helper disable gpsd.socket (for gpsd)"'
check "disables the service's links" 'logged "deb-systemd-helper disable gpsd.service (for gpsd)"'

# A policy-rc.d that was there before is the administrator's: kept.
export STATE="$scratch/own-policy"
mkdir -p "$STATE"
printf '#!/bin/sh\nexit 0\n' >"$STATE/policy-rc.d"
chmod +x "$STATE/policy-rc.d"
case_name=own-policy
(
  export POLICY_RC_D="$STATE/policy-rc.d"
  mkdir -p "$STATE/installed" "$STATE/files"
  : >"$STATE/log"
  make_stubs "$STATE/stubs"
  PATH="$STATE/stubs:$tools" "$tools/bash" "$script" cmake >"$scratch/out" 2>&1
)
status=$?
POLICY_RC_D="$STATE/policy-rc.d"
check "succeeds" '[ $status -eq 0 ]'
check "keeps it" 'grep -q "exit 0" "$POLICY_RC_D"'

echo "install-deps: $passed passed, $failed failed"
[ $failed -eq 0 ]
