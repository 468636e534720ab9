-- Re-indents the current buffer in Neovim (=) after taking every line's
-- indentation away, and checks that it comes back as it was: the corpus is
-- written as the IDE's Enter indents it, with the block steps added.
--
--   nvim --headless --clean --cmd 'set rtp^=<build>/editors/vim' -c 'luafile nvim_indent.lua' FILE
-- Ends Neovim with status 0 when every line is as it was, 1 otherwise.

local name = vim.fn.expand('%:t')
local wanted = vim.api.nvim_buf_get_lines(0, 0, -1, false)
if vim.bo.filetype ~= 'qpl' or vim.bo.indentexpr == '' then
  io.stdout:write(name .. ': no QPL indentation (filetype "' .. vim.bo.filetype .. '")\n')
  vim.cmd('cquit 1')
end
-- Lines inside a block comment keep their indentation, so they keep it here.
vim.cmd([[silent keeppatterns %s/^\s\+//e]])
for l, text in ipairs(wanted) do
  if vim.fn.QplIndent(l) == -1 then
    vim.api.nvim_buf_set_lines(0, l - 1, l, false, { text })
  end
end
vim.cmd('silent normal! gg=G')
local got = vim.api.nvim_buf_get_lines(0, 0, -1, false)
local differ = 0
for l, text in ipairs(wanted) do
  if got[l] ~= text then
    differ = differ + 1
    io.stdout:write(string.format('%s:%d: wanted "%s", got "%s"\n', name, l, text, got[l] or ''))
  end
end
if differ == 0 then
  io.stdout:write(name .. ': every line indented as the IDE does\n')
  vim.cmd('qall!')
end
vim.cmd('cquit 1')
