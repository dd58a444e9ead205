#!/usr/bin/env bash
# make demo: a sampling run against the simulator with the clock of both
# running VTX_DEMO_SPEED (default 60) times as fast, so a reading a minute
# comes every second and the hour's live graph fills in a minute, with an
# alarm. It runs in tmux, which this script drives to the run and then
# hands to you (ESC halts the run; leave the program as usual, or detach
# with Ctrl-B d). Its files are demo/DEMO.001... and demo/ALARM.LOG, named
# so that nobody takes them for measurements (VTX_DEMO_DIR names another
# folder for them). The demonstration's tmux draws no status bar, so an
# 80 x 24 terminal gives the program all of its 24 rows, and it draws UTF-8
# (the program runs in a UTF-8 locale) whatever the caller's locale. Once
# the program has ended, nothing is left behind: no tmux session, no
# simulator, no temporary file.
set -euo pipefail
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
case $build in
  /*) ;;
  *) build="$top/$build" ;;
esac
sim="$build/vtx-sim"
vtx="$build/vtx"
export VTX_DEMO_SPEED=${VTX_DEMO_SPEED:-60}
demo=${VTX_DEMO_DIR:-$top/demo}
mkdir -p "$demo"
cd "$demo"
rm -f DEMO.[0-9][0-9][0-9] DEMO.[0-9][0-9][0-9].png
log=$(mktemp)
session="vtx-demo-$$"
simpid=
# Every step runs whatever the one before it found: the session is
# usually gone already (the program ended it), and set -e must not stop
# the clean-up half way.
cleanup() {
  tmux kill-session -t "$session" 2>/dev/null || true
  if [ -n "$simpid" ]; then
    kill "$simpid" 2>/dev/null || true
    wait "$simpid" 2>/dev/null || true
  fi
  rm -f "$log"
}
trap cleanup EXIT
"$sim" --quiet --link "$demo/instrument-port" >"$log" 2>&1 &
simpid=$!
for _ in $(seq 50); do
  [ -s "$log" ] && break
  sleep 0.1
done
[ -s "$log" ] || { echo "The simulator did not start" >&2; exit 1; }

tmux new-session -d -s "$session" -x 80 -y 25 \
  env VTX_COM1="$demo/instrument-port" VTX_COM2="$demo/instrument-port" VTX_DEMO_SPEED="$VTX_DEMO_SPEED" \
  LC_ALL=C.UTF-8 VTX_SOUND="${VTX_SOUND:-bell}" "$vtx"
tmux set-option -t "$session" status off >/dev/null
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
  tmux -u attach -t "$session"
fi
