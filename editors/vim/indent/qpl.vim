" Vim indent file for QPL. A line is indented like the line above it, as the
" IDE's Enter does, one step deeper after a line that opens a block (begin,
" {, repeat, case, record) and one step less for a line that closes one
" (end, }, until). Lines inside a block comment keep their indentation.

if exists('b:did_indent')
  finish
endif
let b:did_indent = 1

setlocal indentexpr=QplIndent(v:lnum)
setlocal indentkeys=0},0=~end,0=~until,o,O,!^F
setlocal nolisp nosmartindent
let b:undo_indent = 'setlocal indentexpr< indentkeys< lisp< smartindent<'

if exists('*QplIndent')
  finish
endif
let s:cpo_save = &cpo
set cpo&vim

let s:block_word = '\c\%(\<\%(begin\|case\|repeat\|record\|end\|until\)\>\|{\$\@!\|}\)'
let s:closer = '\c^\s*\%(\<\%(end\|until\)\>\|}\)'

function! s:Ignored(lnum, col) abort
  return synIDattr(synID(a:lnum, a:col, 0), 'name') =~# '^qpl\%(String\|\w*Comment\|Directive\|Todo\)$'
endfunction

" True when the line begins inside a block comment that an earlier line opened.
function! s:InComment(lnum) abort
  let text = getline(a:lnum)
  let col = match(text, '\S') + 1
  if col == 0
    return 0
  endif
  return synIDattr(synID(a:lnum, col, 0), 'name') =~# '^qpl\%(Paren\|Slash\)Comment$'
        \ && text[col - 1 : col] !~# '^\%((\*\|/\*\)'
endfunction

" The steps the blocks opened on a line add for the lines below it: every
" opener counts one, every closer one less, except a closer that begins the
" line, which took its step from the line itself.
function! s:Steps(lnum) abort
  let text = getline(a:lnum)
  let steps = 0
  let start = matchend(text, s:closer)
  let start = start < 0 ? 0 : start
  while 1
    let at = match(text, s:block_word, start)
    if at < 0
      break
    endif
    let word = matchstr(text, s:block_word, start)
    let start = at + strlen(word)
    if s:Ignored(a:lnum, at + 1)
      continue
    endif
    let steps += word =~? '^\%(end\|until\|}\)$' ? -1 : 1
  endwhile
  return steps
endfunction

function! QplIndent(lnum) abort
  if s:InComment(a:lnum)
    return -1
  endif
  let prev = prevnonblank(a:lnum - 1)
  while prev > 0 && s:InComment(prev)
    let prev = prevnonblank(prev - 1)
  endwhile
  if prev == 0
    return 0
  endif
  let ind = indent(prev) + s:Steps(prev) * shiftwidth()
  if getline(a:lnum) =~# s:closer && !s:Ignored(a:lnum, match(getline(a:lnum), '\S') + 1)
    let ind -= shiftwidth()
  endif
  return max([ind, 0])
endfunction

let &cpo = s:cpo_save
unlet s:cpo_save
