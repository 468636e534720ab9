#!/usr/bin/env bash
# compare_classes.sh ORACLE EDITOR FILE...: each FILE's character classes as
# the editor colours them must be the IDE's (qpl_classes, the ORACLE).
# EDITOR is a command that is given the file as its last argument and prints
# one line of class letters per line. Every character that differs is shown
# with its line, column, the character and both classes.
set -euo pipefail
oracle=$1 editor=$2
shift 2
status=0
for file in "$@"; do
  expected=$("$oracle" "$file")
  actual=$(eval "$editor" '"$file"') || { echo "$(basename "$file"): the editor failed"; status=1; continue; }
  if [ "$expected" != "$actual" ]; then
    status=1
    echo "$(basename "$file"): the colours differ (expected / actual per character, letters in qpl_classes.cpp)"
    paste -d '\n' <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") <(cat "$file") /dev/null |
      awk -v f="$(basename "$file")" '
        NR % 4 == 1 { e = $0 } NR % 4 == 2 { a = $0 } NR % 4 == 3 { t = $0 }
        NR % 4 == 0 {
          line = NR / 4
          n = length(e) > length(a) ? length(e) : length(a)
          for (i = 1; i <= n; i++)
            if (substr(e, i, 1) != substr(a, i, 1))
              printf "  %s:%d:%d %s: IDE %s, editor %s\n", f, line, i, substr(t, i, 1), substr(e, i, 1), substr(a, i, 1)
        }' | head -40
  else
    echo "$(basename "$file"): every character agrees"
  fi
done
exit $status
