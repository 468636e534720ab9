#!/usr/bin/env bash
# Runs qpls_test.lua in a headless Neovim against a copy of prog.qps in a
# private directory, so that nothing of the user's Neovim set-up (config,
# state, logs) is read or written.
#   run_nvim_test.sh QPLS_BINARY
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
qpls=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/prog.qps" "$work/prog.qps"
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state \
  XDG_CACHE_HOME=$work/cache
# The bound only keeps a broken run from hanging CTest; the script itself
# waits for each answer as an event.
QPLS=$qpls QPLS_PROGRAM=$work/prog.qps timeout 300 \
  nvim --headless -u NONE -i NONE -n -c "luafile $here/qpls_test.lua" </dev/null
# A check writes no file beside the program.
leftovers=$(cd "$work" && ls | grep -v -x -e prog.qps -e config -e data -e state -e cache || true)
[ -z "$leftovers" ] || { echo "qpls left files behind: $leftovers"; exit 1; }
