#!/usr/bin/env bash
# Builds the Debian package and checks its metadata and file list.
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/qide_2.0.0_*.deb)

# Each answer is taken whole before it is searched: with pipefail, a grep -q
# that stops reading early would fail the pipeline by the writer's SIGPIPE.
fields=$(dpkg-deb -f "$deb" Package Version | tr '\n' ' ')
[ "$fields" = "Package: qide Version: 2.0.0 " ] || { echo "wrong package name or version: $fields"; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
grep -q "libc6" <<<"$depends" || { echo "Depends lacks libc6: $depends"; exit 1; }
description=$(dpkg-deb -f "$deb" Description)
grep -q "QPL" <<<"$description" || { echo "no description"; exit 1; }

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/qide ./usr/bin/qplc ./usr/bin/qpls ./usr/share/man/man1/qide.1.gz \
         ./usr/share/man/man1/qplc.1.gz ./usr/share/man/man1/qpls.1.gz ./usr/share/doc/qide/qide.ini \
         ./usr/share/vim/vimfiles/syntax/qpl.vim ./usr/share/vim/vimfiles/ftdetect/qpl.vim \
         ./usr/share/nvim/site/syntax/qpl.vim ./usr/share/nvim/site/lua/qpl/init.lua \
         ./usr/share/emacs/site-lisp/qpl-mode.el ./etc/emacs/site-start.d/50qide.el; do
  grep -qx "$f" <<<"$files" || { echo "package lacks $f"; echo "$files"; exit 1; }
done
# Debian keeps a changed start file of Emacs on an upgrade.
conffiles=$(dpkg-deb -I "$deb" conffiles)
grep -qx /etc/emacs/site-start.d/50qide.el <<<"$conffiles" || { echo "conffiles: $conffiles"; exit 1; }
echo "package $deb is complete"
