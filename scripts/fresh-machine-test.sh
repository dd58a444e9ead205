#!/usr/bin/env bash
# A newcomer's first hour on a machine that has nothing yet: a new Debian
# root (minbase with git, ca-certificates and make) made with debootstrap
# from the mirror this machine's apt uses, the project cloned into it, then,
# as root there with a plain environment (no LANG):
#   make run    driven in tmux to the main menu, one Take One Sample and
#               Exit Program, which must end with status 0;
#   make test   which must end with status 0;
# and afterwards no service that the packages brought may be enabled for
# the next boot or be listening. With --package it also builds the package
# there (make package), installs it with apt-get into a second fresh root,
# and runs each program from it.
#
# Needs: root, debootstrap, tmux, git and a few GB of disk under the root
# folder. Not part of make test: it takes about ten minutes with 15 cores.
#
#   scripts/fresh-machine-test.sh [--package] [--keep] [--root DIR] [--jobs N] [--source DIR]
#
# The root is made in a new folder under /var/tmp (or DIR) and removed at
# the end unless --keep is given; the logs beside it stay. --source names
# the checkout to clone (the one this script is in). Times and sizes are
# printed at the end.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
keep=""
package=""
parent=/var/tmp
jobs=6
while [ $# -gt 0 ]; do
  case "$1" in
    --keep) keep=yes ;;
    --package) package=yes ;;
    --root) parent=$2; shift ;;
    --jobs) jobs=$2; shift ;;
    --source) top=$(cd "$2" && pwd); shift ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed -n 's/^# \{0,1\}//p'; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done

[ "$(id -u)" -eq 0 ] || { echo "fresh-machine-test.sh must run as root (debootstrap, chroot, mount)" >&2; exit 2; }
for tool in debootstrap tmux git chroot mount; do
  command -v "$tool" >/dev/null || { echo "fresh-machine-test.sh needs $tool" >&2; exit 2; }
done

# The mirror and the release of this machine's apt.
mirror=""
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources)
fi
if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
  mirror=$(awk '$1 == "deb" {for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) {print $i; exit}}' /etc/apt/sources.list)
fi
[ -n "$mirror" ] || { echo "no Debian mirror found in this machine's apt sources" >&2; exit 2; }
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")

mkdir -p "$parent"
work=$(mktemp -d "$parent/vtx-fresh.XXXXXX")
root="$work/root"
pkgroot="$work/package-root"
log="$work/log"
mkdir -p "$log"
socket="vtx-fresh-$$"
mounted=()

say() { printf '[%(%H:%M:%S)T] %s\n' -1 "$*"; }

# Every process whose root is one of ours, by pid.
processes_in() {
  local dir=$1 pid
  for pid in /proc/[0-9]*; do
    pid=${pid#/proc/}
    [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$dir" ] && echo "$pid"
  done
  return 0
}

mount_into() {
  local dir=$1
  mount -t proc proc "$dir/proc" && mounted+=("$dir/proc")
  mount -t sysfs sysfs "$dir/sys" && mounted+=("$dir/sys")
  mkdir -p "$dir/dev/pts" "$dir/dev/shm"
  # A devpts of the root's own, so the ptys made inside are seen inside.
  mount -t devpts devpts "$dir/dev/pts" -o newinstance,ptmxmode=0666,mode=620,gid=5 && mounted+=("$dir/dev/pts")
  rm -f "$dir/dev/ptmx"
  ln -s pts/ptmx "$dir/dev/ptmx"
  mount -t tmpfs tmpfs "$dir/dev/shm" && mounted+=("$dir/dev/shm")
}

cleanup() {
  local status=$?
  tmux -L "$socket" kill-server 2>/dev/null || true
  local dir pid
  for dir in "$root" "$pkgroot"; do
    [ -d "$dir" ] || continue
    for pid in $(processes_in "$dir"); do kill "$pid" 2>/dev/null || true; done
  done
  sleep 1
  for dir in "$root" "$pkgroot"; do
    [ -d "$dir" ] || continue
    for pid in $(processes_in "$dir"); do kill -9 "$pid" 2>/dev/null || true; done
  done
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[$i]}" 2>/dev/null || umount -l "${mounted[$i]}" 2>/dev/null || true
  done
  if [ -n "$keep" ]; then
    say "kept: $work"
  elif [ "$(findmnt -rn -o TARGET | grep -c "^$work/")" -eq 0 ]; then
    # The roots go; the logs stay for reading.
    rm -rf --one-file-system "$root" "$pkgroot"
    say "logs: $log"
  else
    say "still mounted under $work: left in place"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The same mirror, hosts and name servers as this machine, and apt's
# settings for reaching the mirror (its validity and date checks).
configure_apt() {
  local dir=$1 f
  cp /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true
  cp /etc/hosts "$dir/etc/hosts"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    cp /etc/apt/sources.list.d/debian.sources "$dir/etc/apt/sources.list.d/"
    : >"$dir/etc/apt/sources.list"
  fi
  for f in /etc/apt/apt.conf.d/*; do
    grep -qE 'Check-Valid-Until|Check-Date|::Proxy' "$f" 2>/dev/null && cp "$f" "$dir/etc/apt/apt.conf.d/"
  done
  return 0
}

# Inside the root as root, with the environment a plain login would have.
in_root() {
  local dir=$1
  shift
  chroot "$dir" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    TERM="${TERM_IN_ROOT:-xterm-256color}" "$@"
}

# Every link that enables a service for the next boot: systemd's wants
# folders and the S links of the rc folders.
enabled_services() {
  local dir=$1
  (cd "$dir" && find etc/systemd/system -path '*.wants/*' 2>/dev/null; find etc/rc?.d -name 'S*' 2>/dev/null) | sort
}

# Listening sockets (TCP and UDP, v4 and v6) held by a process in the root.
listening_in() {
  local dir=$1 pid fd inode found=""
  local inodes
  inodes=$(awk 'FNR > 1 && ($4 == "0A" || FILENAME ~ /udp/) {print $10}' /proc/net/tcp /proc/net/tcp6 /proc/net/udp /proc/net/udp6 2>/dev/null | sort -u)
  for pid in $(processes_in "$dir"); do
    for fd in /proc/"$pid"/fd/*; do
      inode=$(readlink "$fd" 2>/dev/null | sed -n 's/^socket:\[\([0-9]*\)\]$/\1/p')
      [ -n "$inode" ] || continue
      if grep -qx "$inode" <<<"$inodes"; then
        found+="$pid $(tr '\0' ' ' </proc/"$pid"/cmdline 2>/dev/null)"$'\n'
      fi
    done
  done
  printf '%s' "$found"
}

installed_mb() {
  in_root "$1" dpkg-query -W -f='${Installed-Size}\n' | awk '{s += $1} END {printf "%d", s / 1024}'
}

declare -A took
timed() {
  local name=$1 start
  shift
  start=$(date +%s)
  "$@"
  local status=$?
  took[$name]=$(( $(date +%s) - start ))
  return $status
}

failures=()
fail() { say "FAIL: $*"; failures+=("$*"); }

# --- the fresh root --------------------------------------------------------
say "debootstrap $suite from $mirror into $root (log: $log/debootstrap.log)"
timed debootstrap debootstrap --variant=minbase --include=git,ca-certificates,make \
  "$suite" "$root" "$mirror" >"$log/debootstrap.log" 2>&1 ||
  { tail -20 "$log/debootstrap.log"; echo "debootstrap failed" >&2; exit 1; }
configure_apt "$root"
if [ -n "$package" ]; then
  # The same fresh state, for installing the package later.
  cp -a "$root" "$pkgroot"
fi
mount_into "$root"
baseline=$(enabled_services "$root")
base_mb=$(installed_mb "$root")
base_disk=$(du -sxm "$root" | awk '{print $1}')
base_fetched=$(du -sm "$root/var/cache/apt/archives" | awk '{print $1}')

# The project as a newcomer gets it: a clone of what is committed.
git clone -q "$top" "$work/clone"
cp -a "$work/clone" "$root/root/vtx"
rm -rf "$work/clone"
say "cloned $(git -C "$root/root/vtx" log -1 --format='%h %s')"

# --- a sample in tmux --------------------------------------------------------
pane_has() { tmux -L "$socket" capture-pane -p -t fresh 2>/dev/null | grep -qF -- "$1"; }
# Waits for a text on the screen for at most $2 seconds; false if the
# command ended first or the time ran out.
wait_screen() {
  local text=$1 bound=$2 i
  for ((i = 0; i < bound * 2; i++)); do
    pane_has "$text" && return 0
    [ -f "$status_file" ] && return 1
    sleep 0.5
  done
  return 1
}
send() { tmux -L "$socket" send-keys -t fresh "$@"; }

# Runs COMMAND in the root DIR in an 80 x 25 tmux pane, as a user at a
# terminal would, and drives vtx: the title, the main menu, Take One Sample,
# back, Exit Program and Y. The command's exit status must be 0. The pane's
# output goes to the log NAME.log, the sample's screen to NAME-sample.txt.
drive_sample() {
  local dir=$1 name=$2 command=$3 started
  started=$(date +%s)
  status_file="$dir/root/$name-status"
  rm -f "$status_file"
  tmux -L "$socket" -f /dev/null new-session -d -s fresh -x 80 -y 25 \
    "chroot $dir /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin TERM=xterm-256color /bin/bash -c '$command; echo \$? >/root/$name-status'; sleep 600"
  tmux -L "$socket" pipe-pane -t fresh "cat >>$log/$name.log"
  local ok=""
  # The packages and the build come first: allow them their time.
  if ! wait_screen "Vantor Communications Interface Program" 3600; then
    fail "$name: no title screen"
  else
    took[$name-to-title]=$(( $(date +%s) - started ))
    ok=yes
  fi
  [ -z "$ok" ] || { send x; wait_screen "Operate Instrument" 30 || { fail "$name: no main menu"; ok=""; }; }
  [ -z "$ok" ] || { sleep 1; send Enter; wait_screen "Start Auto Sample" 30 || { fail "$name: no Operate menu"; ok=""; }; }
  [ -z "$ok" ] || { send Down Enter; wait_screen "Press Any Key To Continue" 60 || { fail "$name: the single sample did not finish"; ok=""; }; }
  if [ -n "$ok" ]; then
    tmux -L "$socket" capture-pane -p -t fresh >"$log/$name-sample.txt"
    pane_has "mg/m3" || fail "$name: the single sample shows no reading"
    send x
    wait_screen "Start Auto Sample" 30 || { fail "$name: no Operate menu after the sample"; ok=""; }
  fi
  [ -z "$ok" ] || { send Escape; wait_screen "Exit Program" 30 || { fail "$name: no main menu after the sample"; ok=""; }; }
  if [ -n "$ok" ]; then
    sleep 1
    send Down Down Down Down Enter
    wait_screen "Quit (Y/N)?" 10 && send y
    local i
    for ((i = 0; i < 60; i++)); do
      [ -s "$status_file" ] && break
      sleep 0.5
    done
    if [ ! -s "$status_file" ]; then
      fail "$name: Exit Program did not end it"
    elif [ "$(cat "$status_file")" != 0 ]; then
      fail "$name: ended with status $(cat "$status_file")"
    fi
  fi
  tmux -L "$socket" capture-pane -p -t fresh >"$log/$name-last-screen.txt" 2>/dev/null || true
  tmux -L "$socket" kill-server 2>/dev/null || true
  return 0
}

# Megabytes of the root's disk, less the project's clone.
disk_mb() { du -sxm --exclude="$1/root/vtx" "$1" 2>/dev/null | awk '{print $1}'; }
# Megabytes of packages apt fetched so far (it keeps them in its cache here).
fetched_mb() { du -sm "$1/var/cache/apt/archives" 2>/dev/null | awk '{print $1}'; }

say "make run (log: $log/make-run.log)"
timed make-run drive_sample "$root" make-run "cd /root/vtx && make run"
run_mb=$(installed_mb "$root") run_disk=$(disk_mb "$root") run_fetched=$(fetched_mb "$root")

# --- the package -------------------------------------------------------------
# Built where make run left the machine; installed with apt-get into a
# second fresh root, where each program runs from it: --help, a sample
# against the packaged simulator, the data through vtx-export and vtx-report.
check_package() {
  in_root "$root" /bin/bash -c "cd /root/vtx && make package JOBS=$jobs" </dev/null >"$log/make-package.log" 2>&1 ||
    { tail -20 "$log/make-package.log"; fail "make package failed"; return 0; }
  local deb
  deb=$(cd "$root/root/vtx" && ls vtx_*.deb 2>/dev/null | head -1)
  [ -n "$deb" ] || { fail "make package left no vtx_*.deb"; return 0; }
  cp "$root/root/vtx/$deb" "$pkgroot/root/"
  mount_into "$pkgroot"
  local before
  before=$(enabled_services "$pkgroot")
  in_root "$pkgroot" /bin/bash -c "export DEBIAN_FRONTEND=noninteractive; cd /root && apt-get update -qq && apt-get install -y -qq ./$deb" \
    </dev/null >"$log/package-install.log" 2>&1 || { tail -20 "$log/package-install.log"; fail "apt-get install ./$deb failed"; return 0; }
  in_root "$pkgroot" dpkg-query -W -f='${Depends}\n' vtx >"$log/package-depends.txt" 2>&1 || true
  local program
  for program in vtx vtx-sim vtx-export vtx-report; do
    in_root "$pkgroot" "$program" --help </dev/null >"$log/package-help-$program.txt" 2>&1 || fail "$program --help failed"
  done
  ! grep -q 'make ' "$log/package-help-vtx.txt" || fail "the packaged vtx --help points to make"
  ! grep -qE 'make (run|test|demo)|man -l' "$pkgroot/usr/share/doc/vtx/README.md" ||
    fail "the packaged README speaks of the checkout"
  drive_sample "$pkgroot" package-sample \
    "mkdir -p /root/trial && cd /root/trial; vtx-sim --quiet --link ./instrument >/dev/null & sim=\$!; for i in \$(seq 50); do [ -e instrument ] && break; sleep 0.1; done; VTX_COM1=./instrument VTX_COM2=./instrument LANG=C.UTF-8 vtx; s=\$?; kill \$sim; (exit \$s)"
  # Three readings of .010, .020 and .030 mg/m3 at 10:01, 10:02 and 10:03
  # on 06/22/99, in the data file's 6-byte records.
  in_root "$pkgroot" /bin/bash -c "cd /root/trial &&
    printf '\\x0a\\x00\\xb5\\xc6\\x20\\x50\\x14\\x00\\xb5\\xc6\\x40\\x50\\x1e\\x00\\xb5\\xc6\\x60\\x50' >SURVEY.001 &&
    vtx-export SURVEY.001 && vtx-export --png SURVEY.001 && test -s SURVEY.001.png &&
    vtx-report --json --limit .025 SURVEY.001 && vtx-report --limit .025 -o survey.pdf SURVEY.001 && test -s survey.pdf" \
    </dev/null >"$log/package-programs.log" 2>&1 || { tail -20 "$log/package-programs.log"; fail "vtx-export or vtx-report from the package failed"; }
  local now
  now=$(comm -13 <(printf '%s\n' "$before") <(enabled_services "$pkgroot"))
  [ -z "$now" ] || fail "the package enabled: $now"
  return 0
}
if [ -n "$package" ]; then
  say "make package, then apt-get install ./vtx_*.deb into a second fresh root (logs: $log/package-*)"
  timed package check_package
fi

# --- make test -------------------------------------------------------------
say "make test JOBS=$jobs (log: $log/make-test.log)"
if timed make-test in_root "$root" /bin/bash -c "cd /root/vtx && make test JOBS=$jobs" </dev/null >"$log/make-test.log" 2>&1; then
  grep -E 'tests passed|tests failed' "$log/make-test.log" | tail -1
else
  grep -E 'tests passed|tests failed|\*\*\*Failed|\(Failed\)|\(Timeout\)' "$log/make-test.log" | tail -20
  grep -A8 -E '^[^ ]+:[0-9]+: Failure$' "$log/make-test.log" | head -60
  tail -5 "$log/make-test.log"
  fail "make test ended with a status other than 0"
fi
test_mb=$(installed_mb "$root") test_disk=$(disk_mb "$root") test_fetched=$(fetched_mb "$root")

# --- what the packages left behind -----------------------------------------
sleep 2
listening=$(listening_in "$root")
[ -z "$listening" ] || fail "listening after the tests: $listening"
left=$(processes_in "$root" | tr '\n' ' ')
[ -z "$left" ] || say "still running in the root: $left"
enabled=$(comm -13 <(printf '%s\n' "$baseline") <(enabled_services "$root"))
[ -z "$enabled" ] || fail "enabled for the next boot: $(echo $enabled)"

# --- the figures -------------------------------------------------------------
echo
echo "machine: $(nproc) cores; make JOBS=$jobs for make test"
echo "debootstrap:             ${took[debootstrap]:-?} s"
echo "make run to the title:   ${took[make-run-to-title]:-?} s (packages and build)"
echo "make run, all:           ${took[make-run]:-?} s"
[ -z "$package" ] || echo "make package + install:  ${took[package]:-?} s"
echo "make test:               ${took[make-test]:-?} s"
echo "installed size (dpkg):   base ${base_mb} MB, make run +$((run_mb - base_mb)) MB, make test +$((test_mb - run_mb)) MB more"
echo "disk used:               base ${base_disk} MB, make run +$((run_disk - base_disk)) MB, make test +$((test_disk - run_disk)) MB more"
echo "fetched by apt:          make run $((run_fetched - base_fetched)) MB, make test $((test_fetched - run_fetched)) MB more"
if [ ${#failures[@]} -gt 0 ]; then
  printf 'FAILED:\n'
  printf '  %s\n' "${failures[@]}"
  exit 1
fi
echo "fresh machine: all passed"
