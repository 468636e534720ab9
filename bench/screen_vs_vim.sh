#!/usr/bin/env bash
# What qide and vim send the terminal for the same keys on the same file,
# side by side in tmux at 80 x 25 (tmux pipe-pane counts the bytes), and
# the time until each is idle after a paste of about 200 KB (2,900 lines).
#
#   bench/screen_vs_vim.sh [BUILD_DIR]        BUILD_DIR defaults to build/default
#   BEFORE=OTHER_QIDE bench/screen_vs_vim.sh  also measures another qide binary
#
# Each measurement starts the program afresh on the generated 2000-line
# source (bench/app/screen_text.cpp), puts the cursor in place, waits until
# the terminal is quiet, sends the key and counts what arrives until it is
# quiet again. vim runs as `vim -u NONE -N -n -c 'syntax on' -c 'set
# autoindent'`; the file is not one vim has colours for, so a second vim
# row is measured with filetype=pascal, the language QPL is closest to,
# and a third with the ruler on as well, since the IDE always shows the
# cursor's line and column.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/default}
quiet=0.5  # seconds without output that count as idle
poll=0.02

for tool in tmux vim; do
  command -v "$tool" >/dev/null || { echo "screen_vs_vim: $tool is not installed" >&2; exit 1; }
done
[ -x "$build/bin/qide" ] && [ -x "$build/bench/write_screen_text" ] ||
  { echo "screen_vs_vim: build qide and write_screen_text first (cmake --build $build)" >&2; exit 1; }

work=$(mktemp -d)
socket=qide-vs-vim-$$  # one server per measurement: $socket-1, $socket-2, ...
runs=0
cleanup() {
  local i
  for ((i = 1; i <= runs; i++)); do tmux -L "$socket-$i" kill-server 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
"$build/bench/write_screen_text" "$work"
printf 'set -g status off\nset -sg escape-time 0\nset -g history-limit 0\n' >"$work/tmux.conf"

tm() { tmux -L "$socket-$runs" -f "$work/tmux.conf" "$@"; }
now() { date +%s.%N; }
bytes() { stat -c %s "$work/out" 2>/dev/null || echo 0; }

# Waits until the output has not grown for $quiet seconds; prints the time
# of its last growth. With a size, only once the output has grown past it:
# a program may take its time before it answers a paste at all.
wait_idle() {
  local size last_size changed quiet_since
  local baseline=${1:--1}
  last_size=$(bytes)
  changed=$(now)
  quiet_since=$changed
  while :; do
    size=$(bytes)
    if [ "$size" != "$last_size" ]; then
      last_size=$size
      changed=$(now)
      quiet_since=$changed
    elif [ "$size" -gt "$baseline" ] &&
      awk -v a="$(now)" -v b="$quiet_since" -v q="$quiet" 'BEGIN { exit !(a - b >= q) }'; then
      echo "$changed"
      return
    fi
    sleep "$poll"
  done
}

repeat() {  # repeat KEY N: the tmux key name N times
  local i keys=()
  for ((i = 0; i < $2; i++)); do keys+=("$1"); done
  echo "${keys[@]}"
}

# measure NAME TEXT_ROWS: one row of the table, for the program in cmd.
measure() {
  local name=$1 text_rows=$2
  local mid=$((text_rows / 2)) insert=() changed=() row=()
  # vim types in insert mode; qide is always typing, and shows on the status
  # line once the window has changed, so a change is made and taken back
  # first (vim shows no such mark).
  case $name in
    qide*) changed=(x BSpace) ;;
    *) insert=(i) ;;
  esac
  local scenario
  for scenario in char enter scroll pgdn paste; do
    rm -f "$work/out"
    [ "$runs" -eq 0 ] || tm kill-server 2>/dev/null || true
    runs=$((runs + 1))
    # A directory of its own each time: a program ended with a changed window
    # leaves a recovery copy, which the next start would offer.
    mkdir "$work/run$runs"
    cp "$work/screen.qps" "$work/run$runs/"
    tm new-session -d -x 80 -y 25 -c "$work/run$runs" "${cmd[*]}"
    tm pipe-pane -o -t 0 "cat >> '$work/out'"
    wait_idle >/dev/null
    if [ ${#changed[@]} -gt 0 ]; then
      tm send-keys -t 0 "${changed[@]}"
      wait_idle >/dev/null
    fi
    case $scenario in
      char | enter) tm send-keys -t 0 $(repeat Down "$mid") End $(repeat Left 12) "${insert[@]}" ;;
      scroll) tm send-keys -t 0 $(repeat Down $((text_rows - 1))) ;;
      pgdn) ;;
      paste) tm send-keys -t 0 $(repeat Down "$mid") "${insert[@]}" ;;
    esac
    wait_idle >/dev/null
    local before start end
    before=$(bytes)
    start=$(now)
    case $scenario in
      char) tm send-keys -t 0 q ;;
      enter) tm send-keys -t 0 Enter ;;
      scroll) tm send-keys -t 0 Down ;;
      pgdn) tm send-keys -t 0 NPage ;;
      paste)
        tm load-buffer "$work/paste.txt"
        tm paste-buffer -d -t 0
        ;;
    esac
    end=$(wait_idle "$before")
    row+=("$(($(bytes) - before))")
    if [ "$scenario" = paste ]; then
      row+=("$(awk -v a="$end" -v b="$start" 'BEGIN { printf "%.2f", a - b }')")
    fi
  done
  printf '| %s | %s B | %s B | %s B | %s B | %s B, %s s |\n' "$name" "${row[@]}"
}

echo "| 80 x 25 | a character typed mid-line | Enter mid-line | cursor-down that scrolls | PgDn | paste 200 KB: bytes, time until idle |"
echo "|---|---|---|---|---|---|"
if [ -n "${BEFORE:-}" ]; then
  cmd=("$(realpath "$BEFORE")" screen.qps)
  measure "qide ($BEFORE)" 22
fi
cmd=("$build/bin/qide" screen.qps)
measure qide 22
cmd=(vim -u NONE -N -n -c "'syntax on'" -c "'set autoindent'" screen.qps)
measure vim 24
cmd=(vim -u NONE -N -n -c "'syntax on'" -c "'set autoindent'" -c "'set filetype=pascal'" screen.qps)
measure "vim, pascal colours" 24
cmd=(vim -u NONE -N -n -c "'syntax on'" -c "'set autoindent'" -c "'set filetype=pascal'" -c "'set ruler'" screen.qps)
measure "vim, pascal colours, ruler" 24
