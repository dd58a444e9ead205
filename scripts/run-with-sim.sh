#!/usr/bin/env bash
# Starts the instrument simulator on a pseudo-terminal and VTX wired to it,
# in the scratch folder ./run (data files, ALARM.LOG and CONFIG.DAT go there).
set -euo pipefail
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
sim="$top/$build/vtx-sim"
vtx="$top/$build/vtx"
mkdir -p "$top/run"
cd "$top/run"
log=$(mktemp)
"$sim" --quiet >"$log" 2>&1 &
simpid=$!
trap 'kill $simpid 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 50); do
  [ -s "$log" ] && break
  sleep 0.1
done
pty=$(head -n 1 "$log")
if [ -z "$pty" ]; then
  echo "The simulator did not start:" >&2
  cat "$log" >&2
  exit 1
fi
export VTX_COM1="$pty" VTX_COM2="$pty"
case "${LANG:-}${LC_ALL:-}" in
  *UTF-8*|*utf8*) ;;
  *) export LANG=C.UTF-8 ;;
esac
"$vtx"
