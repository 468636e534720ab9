#!/usr/bin/env bash
# Instructions per source byte of the whole qplc process (start-up, tables,
# reading, parsing, writing, exit) compiling the benchmark's typical program,
# counted by callgrind: the same figure for the same binary on any machine.
#
#   bench/compiler/callgrind_qplc.sh [--iplc] [--annotate] [BUILD_DIR]
#
# BUILD_DIR defaults to build/default (configured with the default preset).
# --annotate also prints the functions that cost the most.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
syntax_flag=
annotate=0
build_dir=$root/build/default
for arg in "$@"; do
  case "$arg" in
    --iplc) syntax_flag=--iplc ;;
    --annotate) annotate=1 ;;
    -*) echo "usage: $0 [--iplc] [--annotate] [BUILD_DIR]" >&2; exit 2 ;;
    *) build_dir=$arg ;;
  esac
done

command -v valgrind >/dev/null || { echo "valgrind is not installed (Debian package valgrind)" >&2; exit 1; }
cmake --build "$build_dir" --target qplc typical_program >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/qplc-callgrind-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build_dir/bench/typical_program" $syntax_flag "$work/typical.qps"
bytes=$(stat -c %s "$work/typical.qps")

if ! valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
    "$build_dir/bin/qplc" "$work/typical.qps" 2>"$work/valgrind.log"; then
  echo "qplc did not compile the typical program:" >&2
  grep -v '^==' "$work/valgrind.log" >&2 || true
  exit 1
fi
instructions=$(awk '/^(summary|totals):/ { print $2; exit }' "$work/callgrind.out")
per_byte=$(awk -v i="$instructions" -v b="$bytes" 'BEGIN { printf "%.1f", i / b }')
echo "qplc: $instructions instructions for $bytes source bytes: $per_byte instructions per byte (goal: at most 100)"

if [ "$annotate" -eq 1 ]; then
  callgrind_annotate --inclusive=no "$work/callgrind.out" 2>/dev/null | sed -n '1,60p'
fi
