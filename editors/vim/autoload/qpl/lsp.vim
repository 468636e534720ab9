" qpls for vim 9: a small language client on vim's own 'lsp' channel mode,
" which frames the messages and turns them into dicts. The filetype plugin
" calls qpl#lsp#attach() for each QPL buffer, so qpls runs only for QPL
" files, one server per project folder (the folder holding qide.ini or
" .git, else the file's). The buffer then gets
"   - the server's diagnostics: signs, the location list, and the message of
"     the cursor's line echoed;
"   - 'omnifunc', so that C-x C-o completes from qpls;
"   - K (hover) and gd (definition).
" Settings, read when a server starts:
"   g:qpl_lsp_cmd       the server and its arguments (['qpls'])
"   g:qpl_lsp_encoding  the bytes the files hold on disk (cp437), see qpls
" and g:qpl_lsp = 0 (in the filetype plugin) turns it all off.
"
" The server counts columns in UTF-16 units, vim in bytes of 'encoding':
" every position is converted with the line's text at hand.

" Servers by project folder: {job, channel, ready, pending: [bufnr]}.
let s:servers = {}
" The diagnostics of each buffer, by bufnr, as the server last sent them.
let s:diagnostics = {}
let s:warned = 0

let s:sign_of_severity = {1: 'QplError', 2: 'QplWarning', 3: 'QplInfo', 4: 'QplInfo'}
let s:type_of_severity = {1: 'E', 2: 'W', 3: 'I', 4: 'I'}

function! s:define_signs() abort
  if empty(sign_getdefined('QplError'))
    call sign_define('QplError', {'text': 'E>', 'texthl': 'ErrorMsg'})
    call sign_define('QplWarning', {'text': 'W>', 'texthl': 'WarningMsg'})
    call sign_define('QplInfo', {'text': 'I>', 'texthl': 'Question'})
  endif
endfunction

" --- Positions and names ---------------------------------------------------

" UTF-16 units in text: one per character, two for one past U+FFFF.
function! s:utf16_length(text) abort
  return strchars(a:text) + len(filter(str2list(a:text), 'v:val > 0xFFFF'))
endfunction

" The protocol's position of byte column col (1-based) on line lnum.
function! s:position(bufnr, lnum, col) abort
  let line = get(getbufline(a:bufnr, a:lnum), 0, '')
  return {'line': a:lnum - 1, 'character': s:utf16_length(strpart(line, 0, a:col - 1))}
endfunction

" The byte column (1-based) of the protocol's character on a line's text.
function! s:byte_column(line, character) abort
  let units = 0
  let bytes = 0
  for char in split(a:line, '\zs')
    if units >= a:character
      break
    endif
    let units += char2nr(char) > 0xFFFF ? 2 : 1
    let bytes += len(char)
  endfor
  return bytes + 1
endfunction

function! s:uri(path) abort
  let path = fnamemodify(a:path, ':p')
  return 'file://' . substitute(path, '[^A-Za-z0-9/._~-]',
        \ '\=join(map(range(len(submatch(0))), "printf(\"%%%02X\", char2nr(submatch(0)[v:val]))"), "")', 'g')
endfunction

" %XX is a byte of the name's UTF-8, not a character.
function! s:path(uri) abort
  let path = substitute(a:uri, '^file://', '', '')
  return substitute(path, '%\(\x\x\)', '\=eval(''"\x'' . submatch(1) . ''"'')', 'g')
endfunction

function! s:root_of(file) abort
  let dir = fnamemodify(a:file, ':p:h')
  for marker in ['qide.ini', '.git']
    let found = findfile(marker, dir . ';')
    if found !=# ''
      return fnamemodify(found, ':p:h')
    endif
    let found = finddir(marker, dir . ';')
    if found !=# ''
      " ':p' ends a folder with '/', so the first ':h' only drops that.
      return fnamemodify(found, ':p:h:h')
    endif
  endfor
  return dir
endfunction

function! s:text(bufnr) abort
  let text = join(getbufline(a:bufnr, 1, '$'), "\n")
  return getbufvar(a:bufnr, '&endofline') ? text . "\n" : text
endfunction

" --- The server ------------------------------------------------------------

function! s:server(bufnr) abort
  return get(s:servers, getbufvar(a:bufnr, 'qpl_lsp_root', ''), {})
endfunction

function! s:send(server, message) abort
  if ch_status(a:server.channel) ==# 'open'
    call ch_sendexpr(a:server.channel, a:message)
  endif
endfunction

" g:qpl_lsp_cmd as a list, or one program's name.
function! s:command() abort
  let cmd = get(g:, 'qpl_lsp_cmd', ['qpls'])
  return type(cmd) == v:t_string ? [cmd] : cmd
endfunction

function! s:start(root) abort
  let cmd = s:command()
  let server = {'ready': 0, 'pending': []}
  try
    let server.job = job_start(cmd, {
          \ 'in_mode': 'lsp', 'out_mode': 'lsp', 'err_mode': 'nl',
          \ 'out_cb': function('s:on_message'),
          \ 'err_cb': {_, line -> execute('silent echomsg ' . string(line), '')},
          \ 'exit_cb': {_, status -> s:on_exit(a:root)},
          \ 'noblock': 1})
  catch
    " A vim whose channels have no 'lsp' mode refuses the options.
    echohl WarningMsg | echomsg 'qpl: this vim has no language-server channels' | echohl None
    return {}
  endtry
  if job_status(server.job) !=# 'run'
    return {}
  endif
  let server.channel = job_getchannel(server.job)
  let s:servers[a:root] = server
  augroup qpl_lsp_exit
    autocmd!
    autocmd VimLeavePre * call s:shutdown_all()
  augroup END
  let params = {'processId': getpid(), 'rootUri': s:uri(a:root),
        \ 'capabilities': {'general': {'positionEncodings': ['utf-16']}},
        \ 'initializationOptions': {'encoding': get(g:, 'qpl_lsp_encoding', 'cp437')},
        \ 'workspaceFolders': [{'uri': s:uri(a:root), 'name': a:root}]}
  call ch_sendexpr(server.channel, {'method': 'initialize', 'params': params},
        \ {'callback': {_, reply -> s:on_initialized(server)}})
  return server
endfunction

" Ends each server as the protocol asks, before vim stops the jobs.
function! s:shutdown_all() abort
  for server in values(s:servers)
    if ch_status(server.channel) ==# 'open'
      call ch_evalexpr(server.channel, {'method': 'shutdown'}, {'timeout': 1000})
      call s:send(server, {'method': 'exit'})
    endif
  endfor
endfunction

function! s:on_exit(root) abort
  if has_key(s:servers, a:root)
    call remove(s:servers, a:root)
  endif
endfunction

function! s:on_initialized(server) abort
  call s:send(a:server, {'method': 'initialized', 'params': {}})
  let a:server.ready = 1
  for bufnr in a:server.pending
    call s:open(a:server, bufnr)
  endfor
  let a:server.pending = []
endfunction

function! s:open(server, bufnr) abort
  if !bufloaded(a:bufnr)
    return
  endif
  call setbufvar(a:bufnr, 'qpl_lsp_tick', getbufvar(a:bufnr, 'changedtick'))
  call s:send(a:server, {'method': 'textDocument/didOpen', 'params': {'textDocument': {
        \ 'uri': s:uri(bufname(a:bufnr)), 'languageId': 'qpl',
        \ 'version': getbufvar(a:bufnr, 'changedtick'), 'text': s:text(a:bufnr)}}})
endfunction

" Sends the buffer's whole text when it changed since the server last had it.
function! s:flush(bufnr) abort
  let server = s:server(a:bufnr)
  let tick = getbufvar(a:bufnr, 'changedtick')
  if empty(server) || !server.ready || getbufvar(a:bufnr, 'qpl_lsp_tick') == tick
    return
  endif
  call setbufvar(a:bufnr, 'qpl_lsp_tick', tick)
  call s:send(server, {'method': 'textDocument/didChange', 'params': {
        \ 'textDocument': {'uri': s:uri(bufname(a:bufnr)), 'version': tick},
        \ 'contentChanges': [{'text': s:text(a:bufnr)}]}})
endfunction

function! s:close(bufnr) abort
  let server = s:server(a:bufnr)
  if has_key(s:diagnostics, a:bufnr)
    call remove(s:diagnostics, a:bufnr)
  endif
  if !empty(server) && server.ready
    call s:send(server, {'method': 'textDocument/didClose', 'params': {
          \ 'textDocument': {'uri': s:uri(bufname(a:bufnr))}}})
  endif
endfunction

" Notifications and requests from the server.
function! s:on_message(channel, message) abort
  let method = get(a:message, 'method', '')
  if method ==# 'textDocument/publishDiagnostics'
    call s:on_diagnostics(a:message.params)
  elseif method ==# 'window/showMessage' || method ==# 'window/logMessage'
    echomsg 'qpls: ' . a:message.params.message
  elseif has_key(a:message, 'id') && method !=# ''
    " A request this client does not know is answered, so the server waits for nothing.
    call ch_sendexpr(a:channel, {'id': a:message.id, 'result': v:null})
  endif
endfunction

" Sends a request and waits for its result; v:null when there is none.
function! s:request(bufnr, method, params) abort
  let server = s:server(a:bufnr)
  if empty(server) || !server.ready
    return v:null
  endif
  call s:flush(a:bufnr)
  let reply = ch_evalexpr(server.channel, {'method': a:method, 'params': a:params}, {'timeout': 5000})
  return get(reply, 'result', v:null)
endfunction

function! s:cursor_params(bufnr) abort
  return {'textDocument': {'uri': s:uri(bufname(a:bufnr))},
        \ 'position': s:position(a:bufnr, line('.'), col('.'))}
endfunction

" --- Diagnostics -----------------------------------------------------------

" The attached buffer the server names by uri, or -1. Matched by uri, not
" with bufnr(), which would take the path's wildcards as a pattern.
function! s:buffer_of(uri) abort
  for info in getbufinfo({'bufloaded': 1})
    if has_key(info.variables, 'qpl_lsp_root') && s:uri(info.name) ==# a:uri
      return info.bufnr
    endif
  endfor
  return -1
endfunction

function! s:on_diagnostics(params) abort
  let bufnr = s:buffer_of(a:params.uri)
  if bufnr < 0
    return
  endif
  let s:diagnostics[bufnr] = a:params.diagnostics
  " The cursor's line may have a message now, or lose one.
  call setbufvar(bufnr, 'qpl_lsp_echoed', 0)
  call s:define_signs()
  call sign_unplace('qpl', {'buffer': bufnr})
  for diagnostic in a:params.diagnostics
    call sign_place(0, 'qpl', get(s:sign_of_severity, get(diagnostic, 'severity', 1), 'QplError'),
          \ bufnr, {'lnum': diagnostic.range.start.line + 1})
  endfor
  for winid in win_findbuf(bufnr)
    call s:fill_location_list(winid, bufnr)
  endfor
endfunction

function! s:fill_location_list(winid, bufnr) abort
  let items = []
  for diagnostic in get(s:diagnostics, a:bufnr, [])
    let start = diagnostic.range.start
    let line = get(getbufline(a:bufnr, start.line + 1), 0, '')
    call add(items, {'bufnr': a:bufnr, 'lnum': start.line + 1, 'col': s:byte_column(line, start.character),
          \ 'text': diagnostic.message, 'type': get(s:type_of_severity, get(diagnostic, 'severity', 1), 'E')})
  endfor
  call setloclist(a:winid, [], 'r', {'title': 'qpls', 'items': items})
endfunction

" Echoes the message of the cursor's line, once per line it is on.
function! s:echo_line_message() abort
  let lnum = line('.')
  if get(b:, 'qpl_lsp_echoed', 0) == lnum
    return
  endif
  let b:qpl_lsp_echoed = lnum
  let messages = filter(copy(get(s:diagnostics, bufnr(), [])), 'v:val.range.start.line + 1 == lnum')
  " One screen line, so that no hit-enter prompt stops the cursor.
  echo empty(messages) ? '' : strpart(messages[0].message, 0, &columns - 12)
endfunction

" --- What the buffer gets --------------------------------------------------

function! qpl#lsp#omnifunc(findstart, base) abort
  if a:findstart
    let start = match(strpart(getline('.'), 0, col('.') - 1), '\w*$')
    " Asked where the cursor is, as typed: the items are kept for the second call.
    let result = s:request(bufnr(), 'textDocument/completion', s:cursor_params(bufnr()))
    let b:qpl_lsp_items = type(result) == v:t_dict ? get(result, 'items', []) :
          \ type(result) == v:t_list ? result : []
    return start
  endif
  let words = []
  for item in get(b:, 'qpl_lsp_items', [])
    let word = has_key(item, 'textEdit') ? item.textEdit.newText : get(item, 'insertText', item.label)
    " QPL's names know no case.
    if word =~? '^\V' . escape(a:base, '\')
      call add(words, {'word': word, 'abbr': item.label, 'menu': get(item, 'detail', ''),
            \ 'icase': 1, 'dup': 1})
    endif
  endfor
  return words
endfunction

function! qpl#lsp#hover() abort
  let result = s:request(bufnr(), 'textDocument/hover', s:cursor_params(bufnr()))
  let contents = type(result) == v:t_dict ? get(result, 'contents', '') : ''
  if type(contents) == v:t_list
    let contents = join(map(copy(contents), 'type(v:val) == v:t_dict ? v:val.value : v:val'), "\n")
  elseif type(contents) == v:t_dict
    let contents = get(contents, 'value', '')
  endif
  if contents ==# ''
    echo 'qpls: nothing known here'
  elseif has('popupwin')
    " Markdown's code fences say nothing in a plain popup.
    let lines = filter(split(contents, "\n", 1), 'v:val !~# "^```"')
    call popup_atcursor(lines, {'moved': 'any', 'padding': [0, 1, 0, 1]})
  else
    echo contents
  endif
endfunction

function! qpl#lsp#definition() abort
  let result = s:request(bufnr(), 'textDocument/definition', s:cursor_params(bufnr()))
  let target = type(result) == v:t_list ? get(result, 0, {}) : result
  if type(target) != v:t_dict || empty(target)
    echo 'qpls: no definition found'
    return
  endif
  let uri = get(target, 'targetUri', get(target, 'uri', ''))
  let start = has_key(target, 'targetSelectionRange') ? target.targetSelectionRange.start : target.range.start
  let path = s:path(uri)
  normal! m'
  if fnamemodify(path, ':p') !=# expand('%:p')
    execute 'edit' fnameescape(path)
  endif
  call cursor(start.line + 1, s:byte_column(getline(start.line + 1), start.character))
endfunction

" Starts qpls for the buffer's project unless it runs already, and attaches
" the buffer to it. A missing qpls is said once and changes nothing else.
function! qpl#lsp#attach(bufnr) abort
  let cmd = s:command()
  if !executable(cmd[0])
    if !s:warned
      let s:warned = 1
      echohl WarningMsg | echomsg 'qpl: ' . cmd[0] . ' is not on the PATH; no language server' | echohl None
    endif
    return
  endif
  let file = bufname(a:bufnr)
  let root = s:root_of(file !=# '' ? file : getcwd() . '/x')
  let server = get(s:servers, root, {})
  if empty(server)
    let server = s:start(root)
    if empty(server)
      return
    endif
  endif
  call setbufvar(a:bufnr, 'qpl_lsp_root', root)
  if server.ready
    call s:open(server, a:bufnr)
  else
    call add(server.pending, a:bufnr)
  endif

  call setbufvar(a:bufnr, '&omnifunc', 'qpl#lsp#omnifunc')
  nnoremap <buffer> <silent> K <Cmd>call qpl#lsp#hover()<CR>
  nnoremap <buffer> <silent> gd <Cmd>call qpl#lsp#definition()<CR>
  augroup qpl_lsp
    autocmd! * <buffer>
    autocmd TextChanged,InsertLeave <buffer> call s:flush(str2nr(expand('<abuf>')))
    autocmd BufUnload <buffer> call s:close(str2nr(expand('<abuf>')))
    autocmd BufWinEnter <buffer> call s:fill_location_list(win_getid(), str2nr(expand('<abuf>')))
    autocmd CursorMoved <buffer> call s:echo_line_message()
  augroup END
  let b:undo_ftplugin = get(b:, 'undo_ftplugin', '') .
        \ ' | setlocal omnifunc< | silent! nunmap <buffer> K | silent! nunmap <buffer> gd' .
        \ ' | execute "autocmd! qpl_lsp * <buffer>"'
endfunction

" The servers that run, by project folder (for a look from the command line).
function! qpl#lsp#servers() abort
  return map(copy(s:servers), 'job_info(v:val.job).cmd')
endfunction
