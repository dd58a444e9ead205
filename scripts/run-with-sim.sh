#!/usr/bin/env bash
# Starts the instrument simulator on a pseudo-terminal and VTX wired to it,
# in the scratch folder ./run (data files, ALARM.LOG and CONFIG.DAT go there).
# The program is given the link run/instrument-port, not the pty itself, so a
# simulator started again by hand (vtx-sim --link run/instrument-port) is
# found under the same name, as a re-plugged adapter would be.
set -euo pipefail
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
sim="$top/$build/vtx-sim"
vtx="$top/$build/vtx"
mkdir -p "$top/run"
cd "$top/run"
log=$(mktemp)
errors=$(mktemp)
link="$top/run/instrument-port"
simpid=
# Each step runs whatever the one before it found (a simulator that is
# gone already), so set -e never stops the clean-up half way.
cleanup() {
  if [ -n "$simpid" ]; then
    kill "$simpid" 2>/dev/null || true
    wait "$simpid" 2>/dev/null || true
  fi
  rm -f "$log" "$errors"
}
trap cleanup EXIT
"$sim" --quiet --link "$link" >"$log" 2>"$errors" &
simpid=$!
# Quiet, the simulator prints nothing but the path of its terminal.
for _ in $(seq 50); do
  [ -s "$log" ] && break
  kill -0 $simpid 2>/dev/null || break
  sleep 0.1
done
pty=$(head -n 1 "$log")
if [ -z "$pty" ] || [ ! -c "$pty" ]; then
  echo "The simulator did not start:" >&2
  cat "$errors" >&2
  exit 1
fi
export VTX_COM1="$link" VTX_COM2="$link"
# The glyphs and the braille graphics need a UTF-8 character set; the one in
# force is LC_ALL's, else LC_CTYPE's, else LANG's.
case "${LC_ALL:-${LC_CTYPE:-${LANG:-}}}" in
  *UTF-8*|*utf8*|*UTF8*|*utf-8*) ;;
  *) export LC_ALL=C.UTF-8 ;;
esac
"$vtx"
