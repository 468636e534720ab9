#!/usr/bin/env bash
# Runs the end-to-end tests once with another qide binary and once with the
# one built here, the pane captured with its colours (tmux capture-pane -e)
# after every key, and compares what the screens show: the text of every
# cell, the colours of what is not blank and the background of blanks.
# What a capture leaves out (the blanks at the end of a row) is compared
# by neither side.
#
#   tests/e2e/compare_captures.sh OTHER_QIDE [BUILD_DIR]     BUILD_DIR defaults to build/default
#
# Prints how many screens were compared and each that differs; with KEEP=1
# the logs stay in the temporary directory.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
[ $# -ge 1 ] || { echo "usage: tests/e2e/compare_captures.sh OTHER_QIDE [BUILD_DIR]" >&2; exit 2; }
other=$(realpath "$1")
build=$(realpath "${2:-$root/build/default}")
for program in "$other" "$build/bin/qide" "$build/tests/visible_captures"; do
  [ -x "$program" ] || { echo "compare_captures: $program is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
mkdir "$work/other"
ln -s "$other" "$work/other/qide"

total=0
differing=0
for path in "$build"/tests/e2e_*_tests; do
  tests=$(basename "$path")
  for side in other built; do
    bin=$build/bin
    [ "$side" = built ] || bin=$work/other
    if ! QIDE_BIN_DIR=$bin QIDE_CAPTURE_LOG=$work/$side.$tests.log "$build/tests/$tests" \
      >"$work/$side.$tests.out" 2>&1; then
      echo "note: $tests did not pass with the $side binary:"
      grep -E '^\[  FAILED  \]' "$work/$side.$tests.out" | sort -u | sed 's/^/  /'
    fi
    touch "$work/$side.$tests.log"
    # Each run works in a fresh directory, whose name shows in titles, and
    # makes its files anew: the open dialog shows their time.
    sed -E -e 's/qide-e2e-[A-Za-z0-9]{6}/qide-e2e-XXXXXX/g' \
      -e 's#([0-9]{2}/[0-9]{2}/[0-9]{4})((\x1b\[[0-9;]*m| )+)[0-9]{2}:[0-9]{2}#\1\2HH:MM#g' \
      "$work/$side.$tests.log" |
      "$build/tests/visible_captures" >"$work/$side.$tests.visible"
    # One screen per line: the header, then the rows joined.
    awk '/^=== /{ if (s != "") print s; s = $0 " |"; next } { s = s $0 "|" } END { if (s != "") print s }' \
      "$work/$side.$tests.visible" >"$work/$side.$tests.lines"
  done
  screens=$(grep -c '^=== ' "$work/built.$tests.visible" || true)
  total=$((total + screens))
  if ! cmp -s "$work/other.$tests.lines" "$work/built.$tests.lines"; then
    n=$(diff "$work/other.$tests.lines" "$work/built.$tests.lines" | grep -c '^>' || true)
    differing=$((differing + n))
    echo "$tests: $n screens differ:"
    # sed reads the whole diff (head would end the pipe early, which
    # pipefail counts as a failure).
    diff "$work/other.$tests.visible" "$work/built.$tests.visible" | sed -n '1,40s/^/  /p' || true
  fi
done
echo "$total screens compared, $differing differ"
[ "$differing" -eq 0 ]
