" The qpl client in plain vim, as a user gets it with no set-up: qpls starts
" for a .qps buffer and not for a .txt one, the program's error arrives as a
" sign, in the location list and echoed on its line, C-x C-o after wri
" offers write and writeln, an edit reaches the server, gd and K answer and
" a wiped-out buffer is closed. Each answer is awaited as an event: a loop of
" short sleeps (in which vim reads the server) that ends when the answer is
" there, or at a generous bound.
"
"   QPLS=<qpls> QPL_DIR=<folder with notes.txt and prog.qps> vim -N -u NONE -i NONE -n -es \
"     --cmd 'set rtp^=<build>/editors/vim' --cmd 'filetype plugin indent on' -S vim_qpls.vim
" Ends vim with status 0 when every check holds, 1 otherwise.

set encoding=utf-8
let s:failures = 0

function! s:check(ok, what) abort
  call writefile([(a:ok ? 'ok: ' : 'FAILED: ') . a:what], '/dev/stdout', 'a')
  if !a:ok
    let s:failures += 1
  endif
endfunction

function! s:await(condition) abort
  let steps = 0
  while !eval(a:condition) && steps < 3000
    sleep 10m
    let steps += 1
  endwhile
  return eval(a:condition)
endfunction

function! s:qpls_jobs() abort
  return filter(job_info(), 'job_status(v:val) ==# "run" && job_info(v:val).cmd ==# [$QPLS]')
endfunction

" Called from insert mode by the keys below, while the menu is up.
function! QplTestKeepItems() abort
  let g:qpl_test_items = complete_info(['items']).items
  return ''
endfunction

function! s:run() abort
  let g:qpl_lsp_cmd = [$QPLS]
  execute 'edit' fnameescape($QPL_DIR . '/notes.txt')
  let notes = bufnr()
  call s:check(empty(s:qpls_jobs()), 'notes.txt starts no server')
  execute 'edit' fnameescape($QPL_DIR . '/prog.qps')
  let prog = bufnr()
  call s:check(&filetype ==# 'qpl', 'prog.qps is a qpl buffer')
  call s:check(len(s:qpls_jobs()) == 1, 'one qpls runs for prog.qps')
  call s:check(getbufvar(notes, '&omnifunc') ==# '' && maparg('K', 'n') !=# '' && maparg('gd', 'n') !=# '',
        \ 'prog.qps maps K and gd, notes.txt has no omnifunc')
  call s:check(&omnifunc ==# 'qpl#lsp#omnifunc', 'omnifunc is the client''s')

  call s:check(s:await('!empty(getloclist(0))'), 'the program''s error arrives')
  let item = get(getloclist(0), 0, {})
  call s:check(get(item, 'lnum') == 6 && get(item, 'col') == 3 && get(item, 'text', '') =~# 'Unknown identifier: wri',
        \ 'the location list holds it at 6:3: ' . string(item))
  let signs = sign_getplaced(prog, {'group': 'qpl'})[0].signs
  call s:check(len(signs) == 1 && signs[0].lnum == 6 && signs[0].name ==# 'QplError',
        \ 'a sign marks line 6: ' . string(signs))
  call cursor(6, 1)
  let echoed = execute('doautocmd CursorMoved')
  call s:check(echoed =~# 'Unknown identifier: wri', 'the message of the cursor''s line is echoed: ' . trim(echoed))

  " "  wri" on line 6; C-x C-o there offers the built-ins that start so.
  call feedkeys("A\<C-x>\<C-o>\<C-r>=QplTestKeepItems()\<CR>\<Esc>", 'xt')
  let words = map(copy(get(g:, 'qpl_test_items', [])), 'v:val.word')
  call s:check(index(words, 'write') >= 0 && index(words, 'writeln') >= 0,
        \ 'C-x C-o offers write and writeln: ' . string(words))
  call s:check(index(words, 'count') < 0, 'and not the program''s count, which does not start with wri')

  " The edit reaches the server when insert mode is left: the fixed program
  " has no error left, and its sign goes.
  call feedkeys("6Gccwriteln('hi')\<Esc>", 'xt')
  call s:check(s:await('empty(getloclist(0))'), 'writeln(''hi'') in place of wri clears the error: ' . string(getloclist(0)))
  call s:check(empty(sign_getplaced(prog, {'group': 'qpl'})[0].signs), 'and its sign')

  " gd on count (line 5) goes to its declaration; K tells of it.
  call cursor(5, 4)
  normal gd
  call s:check(line('.') == 2 && col('.') == 5, 'gd on count goes to 2:5: ' . line('.') . ':' . col('.'))
  call cursor(5, 4)
  normal K
  let shown = join(map(popup_list(), 'join(getbufline(winbufnr(v:val), 1, "$"), "\n")'), "\n")
  call s:check(shown =~# 'count', 'K shows what count is: ' . strtrans(shown))
  call popup_clear()

  " UTF-16 columns: before wri stand characters of two, three and four bytes,
  " the last of them two UTF-16 units; the error lands on wri's first byte.
  execute 'hide edit' fnameescape($QPL_DIR . '/wide.qps')
  call s:check(len(s:qpls_jobs()) == 1, 'wide.qps is served by the same qpls')
  call s:check(s:await('!empty(getloclist(0))'), 'wide.qps''s error arrives')
  let item = get(getloclist(0), 0, {})
  call s:check(get(item, 'lnum') == 5 && get(item, 'col') == stridx(getline(5), 'wri') + 1,
        \ 'the error is at wri''s byte column ' . (stridx(getline(5), 'wri') + 1) . ': ' . string(item))

  " Wiping the buffer out closes the document: the server knows it no more.
  let uri = 'file://' . expand('%:p')
  let channel = job_getchannel(s:qpls_jobs()[0])
  let hover = {'method': 'textDocument/hover', 'params': {'textDocument': {'uri': uri},
        \ 'position': {'line': 1, 'character': 5}}}
  call s:check(has_key(ch_evalexpr(channel, hover, {'timeout': 30000}), 'result'), 'qpls has wide.qps open')
  bwipeout!
  let reply = ch_evalexpr(channel, hover, {'timeout': 30000})
  call s:check(has_key(reply, 'error'), 'after :bwipeout qpls has it no more: ' . string(reply))

  " A folder whose name the uri must escape: the error still arrives, and gd
  " stays in the buffer rather than opening a misread name.
  let dir = tempname() . '/é x%20'
  call mkdir(dir, 'p')
  call writefile(readfile($QPL_DIR . '/prog.qps'), dir . '/prog.qps')
  execute 'hide edit' fnameescape(dir . '/prog.qps')
  let odd = bufnr()
  call s:check(s:await('!empty(getloclist(0))'), 'the error of a file in "é x%20" arrives')
  call cursor(5, 4)
  normal gd
  call s:check(bufnr() == odd && line('.') == 2, 'gd there stays in the file: ' . bufname() . ':' . line('.'))
  call delete(fnamemodify(dir, ':h'), 'rf')
endfunction

try
  call s:run()
catch
  call s:check(0, 'the test ran: ' . v:exception . ' at ' . v:throwpoint)
endtry
execute s:failures == 0 ? 'qall!' : 'cquit 1'
