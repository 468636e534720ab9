-- The class letter of every character of the current buffer as Neovim's
-- syntax colours it (synID per character; qpl_classes.cpp lists the
-- letters), written to standard output; then Neovim ends.
--
--   nvim --headless --clean --cmd 'set rtp^=<build>/editors/vim' -c 'luafile nvim_classes.lua' FILE

local letters = {
  qplKeyword = 'k',
  qplType = 't',
  qplBuiltin = 'r',
  qplVariable = 'v',
  qplGluedKeyword = 'k',
  qplGluedType = 't',
  qplGluedBuiltin = 'r',
  qplGluedVariable = 'v',
  qplNumber = 'd',
  qplHex = 'h',
  qplCharCode = 'x',
  qplOperator = 'o',
  qplDirective = 'p',
  qplString = 's',
  qplParenComment = 'c',
  qplSlashComment = 'c',
  qplLineComment = 'c',
  qplTodo = 'c',
  qplIdentifier = 'n',
  [''] = 'n',
}

if vim.bo.filetype ~= 'qpl' then
  io.stderr:write('the file was not detected as qpl (filetype "' .. vim.bo.filetype .. '")\n')
  vim.cmd('cquit 1')
end
local rows = {}
for l = 1, vim.fn.line('$') do
  local text = vim.fn.getline(l)
  local row = {}
  for c = 1, #text do
    local name = vim.fn.synIDattr(vim.fn.synID(l, c, 0), 'name')
    row[c] = letters[name] or '?'
  end
  rows[l] = table.concat(row) .. '\n'
end
io.stdout:write(table.concat(rows))
vim.cmd('qall!')
