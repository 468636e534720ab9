#!/usr/bin/env bash
# byte_compile.sh FILE.el: byte-compiles a copy of FILE.el with every warning
# an error, and loads the result.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$1" "$work/"
el=$work/$(basename "$1")
emacs --batch -Q -L "$work" --eval '(setq byte-compile-error-on-warn t)' -f batch-byte-compile "$el"
emacs --batch -Q -L "$work" --eval "(progn (require 'qpl-mode) (with-temp-buffer (qpl-mode)))"
echo "$(basename "$1") byte-compiles cleanly"
