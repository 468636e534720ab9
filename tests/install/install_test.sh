#!/usr/bin/env bash
# Installs into a temporary prefix and uses what was installed.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/qide bin/qplc share/man/man1/qide.1.gz share/man/man1/qplc.1.gz share/doc/qide/qide.ini; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done

version=$("$prefix/bin/qplc" --version)
[ "$version" = "qplc (QIDE) 2.0.0
QPL Engine: 11247C" ] || { echo "qplc --version printed: $version"; exit 1; }

for page in qide qplc; do
  warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "man $page: $warnings"; exit 1; }
  shown=$(MANWIDTH=80 man -l "$prefix/share/man/man1/$page.1.gz" 2>/dev/null)
  grep -q "EXIT STATUS" <<<"$shown" || { echo "man $page shows no EXIT STATUS section"; exit 1; }
done
echo "installed tree is complete"
