" Vim filetype plugin for QPL: comments, the IDE's indentation step, and the
" qpls language server: in Neovim 0.7 and later through lua/qpl, in vim 9
" through autoload/qpl/lsp.vim.

if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1

setlocal commentstring=//\ %s
setlocal comments=s1:(*,mb:*,ex:*),s1:/*,mb:*,ex:*/,://
setlocal formatoptions-=t formatoptions+=croql
" The IDE's tab_spaces: a tab is two spaces and the text holds no tabs.
setlocal shiftwidth=2 softtabstop=2 expandtab
setlocal suffixesadd=.qps
let b:undo_ftplugin = 'setlocal commentstring< comments< formatoptions< shiftwidth< softtabstop< expandtab< suffixesadd<'

" g:qpl_lsp = 0 leaves the language server to the user's own set-up.
if get(g:, 'qpl_lsp', 1)
  if has('nvim-0.7')
    lua require('qpl').attach(vim.api.nvim_get_current_buf())
  elseif !has('nvim') && v:version >= 900 && has('job') && has('channel')
    call qpl#lsp#attach(bufnr())
  endif
endif
