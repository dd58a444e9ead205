#!/usr/bin/env bash
# make demo: a sampling run against the simulator with the clock of both
# running VTX_DEMO_SPEED (default 60) times as fast, so a reading a minute
# comes every second and the hour's live graph fills in a minute, with an
# alarm. It runs in tmux, which this script drives to the run and then
# hands to you (ESC halts the run; leave the program as usual, or detach
# with Ctrl-B d). Its files are demo/DEMO.001... and demo/ALARM.LOG, named
# so that nobody takes them for measurements.
set -euo pipefail
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
sim="$top/$build/vtx-sim"
vtx="$top/$build/vtx"
export VTX_DEMO_SPEED=${VTX_DEMO_SPEED:-60}
demo="$top/demo"
mkdir -p "$demo"
cd "$demo"
rm -f DEMO.[0-9][0-9][0-9] DEMO.[0-9][0-9][0-9].png
log=$(mktemp)
session="vtx-demo-$$"
"$sim" --quiet --link "$demo/instrument-port" >"$log" 2>&1 &
simpid=$!
trap 'tmux kill-session -t "$session" 2>/dev/null; kill $simpid 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 50); do
  [ -s "$log" ] && break
  sleep 0.1
done
[ -s "$log" ] || { echo "The simulator did not start" >&2; exit 1; }

tmux new-session -d -s "$session" -x 80 -y 25 \
  env VTX_COM1="$demo/instrument-port" VTX_COM2="$demo/instrument-port" VTX_DEMO_SPEED="$VTX_DEMO_SPEED" \
  LC_ALL=C.UTF-8 VTX_SOUND="${VTX_SOUND:-bell}" "$vtx"
# Waits (at most 10 s) until the screen shows the text.
shows() {
  for _ in $(seq 100); do
    tmux capture-pane -p -t "$session" 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "make demo: the screen never showed \"$1\"" >&2
  exit 1
}
answer() { shows "$1"; tmux send-keys -t "$session" -l "$2"; tmux send-keys -t "$session" Enter; }
shows "Vantor Communications Interface Program"
tmux send-keys -t "$session" x
shows "Operate Instrument"
tmux send-keys -t "$session" Enter
shows "Start Auto Sample"
tmux send-keys -t "$session" Enter
answer "Enter a Filename" DEMO
answer "Enter Sample Interval" 1
answer "Enter Summary Interval" 0
answer "Enter Display Period" HOUR
answer "Enter Alarm level" .020
echo "A demonstration, the clock ${VTX_DEMO_SPEED} times as fast: demo/DEMO.* are not measurements."
if [ -n "${TMUX:-}" ]; then
  tmux switch-client -t "$session"
  while tmux has-session -t "$session" 2>/dev/null; do sleep 1; done
else
  tmux attach -t "$session"
fi
