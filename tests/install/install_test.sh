#!/usr/bin/env bash
# Installs into a temporary prefix and uses what was installed.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/qide bin/qplc bin/qpls share/man/man1/qide.1.gz share/man/man1/qplc.1.gz share/man/man1/qpls.1.gz \
         share/doc/qide/qide.ini; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done

version=$("$prefix/bin/qplc" --version)
[ "$version" = "qplc (QIDE) 2.0.0
QPL Engine: 11247C" ] || { echo "qplc --version printed: $version"; exit 1; }

version=$("$prefix/bin/qpls" --version)
[ "$version" = "qpls (QIDE) 2.0.0
QPL Engine: 11247C" ] || { echo "qpls --version printed: $version"; exit 1; }

# The installed server answers a whole session: initialize, shutdown, exit.
session=""
for body in '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{}}' \
            '{"jsonrpc":"2.0","id":2,"method":"shutdown"}' '{"jsonrpc":"2.0","method":"exit"}'; do
  session+=$(printf 'Content-Length: %d\r\n\r\n%s' "${#body}" "$body")
done
answers=$(printf '%s' "$session" | "$prefix/bin/qpls") || { echo "qpls ended with status $? after exit"; exit 1; }
grep -q '"serverInfo":{"name":"qpls"' <<<"$answers" || { echo "qpls did not answer initialize: $answers"; exit 1; }
grep -q '"id":2,"jsonrpc":"2.0","result":null' <<<"$answers" || { echo "qpls did not answer shutdown: $answers"; exit 1; }

for page in qide qplc qpls; do
  warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "man $page: $warnings"; exit 1; }
  shown=$(MANWIDTH=80 man -l "$prefix/share/man/man1/$page.1.gz" 2>/dev/null)
  grep -q "EXIT STATUS" <<<"$shown" || { echo "man $page shows no EXIT STATUS section"; exit 1; }
done
echo "installed tree is complete"
