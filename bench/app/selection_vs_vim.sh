#!/usr/bin/env bash
# Select all of a 10000-line file and delete it, paste it back, undo both:
# the instructions (callgrind) and the bytes sent to the terminal (tmux
# pipe-pane) of qide's Ctrl-A Ctrl-X Ctrl-V Ctrl-Z Ctrl-Z beside vim's
# ggVGd P u u, in tmux at 80 x 25, on the same file.
#
#   bench/app/selection_vs_vim.sh [BUILD_DIR]     BUILD_DIR defaults to build/default
#
# Each program runs twice under callgrind: once opening the file and
# quitting, once with the keys in between, each key sent once the terminal
# has been quiet; the keys' instructions are the difference of the two
# totals (start-up, loading and exit cancel out). qide is measured with
# osc52 on (its cut sends the text to the terminal's clipboard, which vim's
# d does not) and off, with the check while typing off (vim compiles
# nothing), and once more with it on, as it is by default: it then
# compiles the whole text at every pause between the keys. vim runs as
# `vim -u NONE -N -n`.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build/default}
quiet=1.0  # seconds without output that count as idle (valgrind is slow)
poll=0.05

for tool in tmux vim valgrind; do
  command -v "$tool" >/dev/null || { echo "selection_vs_vim: $tool is not installed" >&2; exit 1; }
done
[ -x "$build/bin/qide" ] && [ -x "$build/bench/write_screen_text" ] ||
  { echo "selection_vs_vim: build qide and write_screen_text first (cmake --build $build)" >&2; exit 1; }

work=$(mktemp -d)
socket=qide-select-vs-vim-$$
runs=0
cleanup() {
  local i
  for ((i = 1; i <= runs; i++)); do tmux -L "$socket-$i" kill-server 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
# The benchmark's 2000-line program five times over: 10000 lines.
"$build/bench/write_screen_text" "$work"
for i in 1 2 3 4 5; do cat "$work/screen.qps"; done >"$work/big.qps"
lines=$(wc -l <"$work/big.qps")
size=$(stat -c %s "$work/big.qps")
printf 'set -g status off\nset -sg escape-time 0\nset -g history-limit 0\nset -g set-clipboard on\n' >"$work/tmux.conf"

tm() { tmux -L "$socket-$runs" -f "$work/tmux.conf" "$@"; }
now() { date +%s.%N; }
bytes() { stat -c %s "$work/out" 2>/dev/null || echo 0; }

wait_idle() {
  local size last_size quiet_since
  last_size=$(bytes)
  quiet_since=$(now)
  while :; do
    size=$(bytes)
    if [ "$size" != "$last_size" ]; then
      last_size=$size
      quiet_since=$(now)
    elif [ "$size" -gt 0 ] && awk -v a="$(now)" -v b="$quiet_since" -v q="$quiet" 'BEGIN { exit !(a - b >= q) }'; then
      return
    fi
    sleep "$poll"
  done
}

# run OSC52 LIVE_CHECK KEY...: one callgrind run; sets instructions and sent (the
# bytes the keys made the program send once the file was on the screen).
instructions=0
sent=0
run() {
  local osc52=$1 live_check=$2
  shift 2
  rm -f "$work/out"
  runs=$((runs + 1))
  local dir=$work/run$runs
  mkdir "$dir"
  cp "$work/big.qps" "$dir/"
  printf '[General]\nosc52=%s\nlive_check=%s\n' "$osc52" "$live_check" >"$dir/qide.ini"
  tm new-session -d -x 80 -y 25 -c "$dir" \
    "valgrind --tool=callgrind --callgrind-out-file=$dir/cg.out ${cmd[*]} 2>$dir/valgrind.log"
  tm pipe-pane -o -t 0 "cat >> '$work/out'"
  wait_idle
  local before
  before=$(bytes)
  local key
  for key in "$@"; do
    tm send-keys -t 0 "$key"
    wait_idle
  done
  sent=$(($(bytes) - before))
  tm send-keys -t 0 "${quit[@]}"
  while [ ! -s "$dir/cg.out" ] || ! grep -q '^totals:' "$dir/cg.out"; do sleep "$poll"; done
  tm kill-server 2>/dev/null || true
  instructions=$(awk '/^(summary|totals):/ { print $2; exit }' "$dir/cg.out")
}

# measure NAME OSC52 LIVE_CHECK KEY...: the row of a program.
measure() {
  local name=$1 osc52=$2 live_check=$3
  shift 3
  run "$osc52" "$live_check"
  local base=$instructions
  run "$osc52" "$live_check" "$@"
  awk -v n="$name" -v b="$base" -v w="$instructions" -v s="$sent" \
    'BEGIN { printf "| %s | %.1f M | %d B |\n", n, (w - b) / 1e6, s }'
}

echo "$lines lines, $size bytes; 80 x 25"
echo
echo "| select all, delete, paste back, undo both | instructions | bytes sent |"
echo "|---|---|---|"
cmd=("$build/bin/qide" big.qps)
quit=(M-x)
measure "qide: C-a C-x C-v C-z C-z, osc52 on" true false C-a C-x C-v C-z C-z
measure "qide: the same, osc52 off" false false C-a C-x C-v C-z C-z
measure "qide: osc52 on, the check while typing on" true true C-a C-x C-v C-z C-z
cmd=(vim -u NONE -N -n big.qps)
quit=(Escape : q ! Enter)
measure "vim: ggVGd P u u" true true g g V G d P u u
