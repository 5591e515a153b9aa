#!/bin/bash
# Measures the console: CPU time of a key wait, start-up time to the first prompt (next to
# /bin/true), and transcript output speed.
#
#   tests/console/measure.sh BUILD_DIR [RUNS]
#
# BUILD_DIR is a configured and built tree (console_driver and hjsearch built).
set -euo pipefail

build=${1:?usage: measure.sh BUILD_DIR [RUNS]}
runs=${2:-200}
driver=$build/tests/console/console_driver
program=$build/app/hjsearch
for binary in "$driver" "$program"; do
  [[ -x $binary ]] || { echo "not built: $binary" >&2; exit 1; }
done
export LC_ALL=C.UTF-8

TIMEFORMAT='%R %U %S'

echo "== CPU time of a 2-second key wait (pipe kept open, then closed) =="
read -r real user sys < <({ sleep 2 | { time "$driver" wait >/dev/null; }; } 2>&1)
echo "wall ${real}s  user ${user}s  sys ${sys}s"

echo "== CPU time of a 2-second key wait on a terminal (tmux pane) =="
if command -v tmux >/dev/null; then
  socket=hjmeasure-$$
  result=$(mktemp)
  tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 \
    "bash -c 'TIMEFORMAT=\"%R %U %S\"; { time $driver text:waiting end wait; } 2>$result'"
  sleep 2
  tmux -L "$socket" send-keys x
  for _ in $(seq 50); do [[ -s $result ]] && break; sleep 0.1; done
  read -r real user sys <"$result" || true
  echo "wall ${real:-?}s  user ${user:-?}s  sys ${sys:-?}s"
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -f "$result"
fi

nanoseconds() { date +%s%N; }

echo "== Start to the first prompt, $runs runs each =="
# With no input the program shows the title and the first prompt, meets the end of the input
# and ends: the whole run is the start-up.
start=$(nanoseconds)
for _ in $(seq "$runs"); do /bin/true </dev/null >/dev/null; done
true_ns=$(( ($(nanoseconds) - start) / runs ))
start=$(nanoseconds)
for _ in $(seq "$runs"); do "$program" </dev/null >/dev/null || true; done
program_ns=$(( ($(nanoseconds) - start) / runs ))
echo "/bin/true  $((true_ns / 1000)) us a run"
echo "hjsearch   $((program_ns / 1000)) us a run (title, first prompt, end of input)"

echo "== Transcript output =="
read -r real user sys < <({ time "$driver" lines:1000000 >/dev/null; } 2>&1)
echo "1,000,000 lines to /dev/null: wall ${real}s  user ${user}s  sys ${sys}s"
read -r real user sys < <({ printf '2\n5\n5\n2\n' | { time "$program" >/dev/null; }; } 2>&1)
echo "a whole run (2, 5, 5, 2) to /dev/null: wall ${real}s  user ${user}s  sys ${sys}s"
