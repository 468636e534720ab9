" The class letter of every character of the current buffer as the syntax
" file colours it (synID per character; qpl_classes.cpp lists the letters),
" written to standard output; then the editor ends. The same for vim and
" Neovim:
"   vim -N -u NONE -i NONE -es --cmd 'set rtp^=<build>/editors/vim' \
"       --cmd 'filetype plugin indent on' --cmd 'syntax on' -c 'source vim_classes.vim' FILE
"   nvim --headless --clean --cmd 'set rtp^=<build>/editors/vim' -c 'source vim_classes.vim' FILE

let s:letters = {
      \ 'qplKeyword': 'k', 'qplGluedKeyword': 'k', 'qplType': 't', 'qplGluedType': 't',
      \ 'qplBuiltin': 'r', 'qplGluedBuiltin': 'r', 'qplVariable': 'v', 'qplGluedVariable': 'v',
      \ 'qplNumber': 'd', 'qplHex': 'h', 'qplCharCode': 'x', 'qplOperator': 'o',
      \ 'qplDirective': 'p', 'qplString': 's', 'qplParenComment': 'c', 'qplSlashComment': 'c',
      \ 'qplLineComment': 'c', 'qplTodo': 'c', 'qplIdentifier': 'n', '': 'n'}

if &filetype !=# 'qpl'
  call writefile(['the file was not detected as qpl (filetype "' . &filetype . '")'], '/dev/stderr')
  cquit 1
endif
let s:rows = []
for s:l in range(1, line('$'))
  let s:row = ''
  for s:c in range(1, strlen(getline(s:l)))
    let s:row .= get(s:letters, synIDattr(synID(s:l, s:c, 0), 'name'), '?')
  endfor
  call add(s:rows, s:row)
endfor
call writefile(s:rows, '/dev/stdout')
qall!
