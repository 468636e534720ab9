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
# The editors find QPL support where Debian's vim, Neovim and Emacs look,
# given the installed tree in place of /usr.
editor_files=(share/vim/vimfiles/ftdetect/qpl.vim share/vim/vimfiles/syntax/qpl.vim share/vim/vimfiles/indent/qpl.vim
  share/vim/vimfiles/ftplugin/qpl.vim share/vim/vimfiles/autoload/qpl/lsp.vim share/nvim/site/ftdetect/qpl.vim share/nvim/site/syntax/qpl.vim
  share/nvim/site/indent/qpl.vim share/nvim/site/ftplugin/qpl.vim share/nvim/site/lua/qpl/init.lua
  share/emacs/site-lisp/qpl-mode.el etc/emacs/site-start.d/50qide.el)
[ ! -e "$build/editors/vscode/qpl-2.0.0.vsix" ] || editor_files+=(share/qide/qpl-2.0.0.vsix)
for f in "${editor_files[@]}"; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
! grep -q '@QPL_' "$prefix/share/vim/vimfiles/syntax/qpl.vim" "$prefix/share/emacs/site-lisp/qpl-mode.el" ||
  { echo "an installed syntax file holds an unfilled placeholder"; exit 1; }
program=$(mktemp --suffix=.qps)
trap 'rm -rf "$prefix" "$program"' EXIT
echo 'begin writeln(username); end.' >"$program"
seen=$(vim -N -u NONE -i NONE -es --cmd "set rtp^=$prefix/share/vim/vimfiles" -c 'filetype plugin indent on' \
  -c 'syntax on' -c 'edit '"$program" -c 'put =&filetype . \" \" . b:current_syntax . \" \" . &indentexpr' \
  -c '%print' -c 'qall!' 2>&1 | tail -1)
[ "$seen" = "qpl qpl QplIndent(v:lnum)" ] || { echo "vim: $seen"; exit 1; }
seen=$(nvim --headless --clean -n -i NONE --cmd "set rtp^=$prefix/share/nvim/site" --cmd 'let g:qpl_lsp = 0' \
  -c 'lua io.stdout:write(vim.bo.filetype, " ", vim.b.current_syntax, " ", vim.bo.indentexpr)' -c 'qall!' "$program")
[ "$seen" = "qpl qpl QplIndent(v:lnum)" ] || { echo "nvim: $seen"; exit 1; }
seen=$(emacs --batch -Q -L "$prefix/share/emacs/site-lisp" -l "$prefix/etc/emacs/site-start.d/50qide.el" \
  --eval "(progn (find-file \"$program\") (princ major-mode))" 2>/dev/null)
[ "$seen" = "qpl-mode" ] || { echo "emacs: $seen"; exit 1; }
echo "installed tree is complete"
