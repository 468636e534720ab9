#!/usr/bin/env bash
# vim_qpls_exit.sh QPLS RUNTIME PROGRAM: vim ends qpls as the protocol asks
# (shutdown, then exit: status 0) when it quits, not by the signal it sends
# its jobs. The server runs under a wrapper that ignores that signal and
# hands qpls's exit status through a pipe, whose read awaits it.
# g:qpl_lsp_cmd is given as one name, not a list.
set -euo pipefail
qpls=$1 runtime=$2 program=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkfifo "$work/status"
cat >"$work/server" <<WRAP
#!/bin/sh
trap '' TERM
"$qpls"
echo \$? >"$work/status"
WRAP
chmod +x "$work/server"
vim -N -u NONE -i NONE -n -es --cmd "set rtp^=$runtime" --cmd 'filetype plugin indent on' \
  --cmd "let g:qpl_lsp_cmd = '$work/server'" -c 'edit '"$program" \
  -c 'let n = 0 | while empty(getloclist(0)) && n < 3000 | sleep 10m | let n += 1 | endwhile' \
  -c 'if empty(getloclist(0)) | cquit 2 | endif' -c 'qall!' || { echo "vim: no diagnostic ($?)"; exit 1; }
status=$(timeout 30 cat "$work/status") || { echo "qpls did not end"; exit 1; }
[ "$status" = 0 ] || { echo "qpls ended with $status: not shut down"; exit 1; }
echo "vim shut qpls down"
