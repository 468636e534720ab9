-- The qpl module in Neovim, as a user gets it with no set-up: qpls starts
-- for a .qps buffer and not for a .txt one, the buffer's omnifunc is the
-- language client's and C-x C-o completes from qpls. Each answer is awaited
-- as an event (vim.wait with a condition) with a generous bound.
--
--   QPLS=<qpls> QPL_DIR=<folder with notes.txt and prog.qps> \
--     nvim --headless --clean --cmd 'set rtp^=<build>/editors/vim' -c 'luafile nvim_qpls.lua'
-- Ends Neovim with status 0 when every check holds, 1 otherwise.

local bound_ms = 30000
local failures = 0

local function check(ok, what)
  io.stdout:write((ok and 'ok: ' or 'FAILED: ') .. what .. '\n')
  if not ok then
    failures = failures + 1
  end
end

local function clients_of(buf)
  return vim.tbl_values(vim.lsp.buf_get_clients(buf))
end

-- Called from insert mode by the keys below, so that the completion's
-- answer finds Neovim still inserting; it waits for the items and keeps them.
function QplTestAwaitCompletion()
  vim.wait(bound_ms, function()
    return #vim.fn.complete_info({ 'items' }).items > 0
  end, 20)
  QplTestItems = vim.fn.complete_info({ 'items' }).items
end

local function run()
  local qpls = assert(os.getenv('QPLS'), 'QPLS names the server')
  local dir = assert(os.getenv('QPL_DIR'), 'QPL_DIR names the folder')
  require('qpl').setup({ cmd = { qpls } })

  vim.cmd('edit ' .. vim.fn.fnameescape(dir .. '/notes.txt'))
  local notes = vim.api.nvim_get_current_buf()
  vim.cmd('edit ' .. vim.fn.fnameescape(dir .. '/prog.qps'))
  local prog = vim.api.nvim_get_current_buf()
  check(vim.bo[prog].filetype == 'qpl', 'prog.qps is a qpl buffer')

  local attached = vim.wait(bound_ms, function()
    local clients = clients_of(prog)
    return #clients == 1 and clients[1].initialized == true
  end, 20)
  check(attached, 'qpls started and attached to prog.qps')
  check(#clients_of(notes) == 0, 'notes.txt has no language client')
  check(#vim.lsp.get_active_clients() == 1, 'one language client runs')
  if not attached then
    return
  end
  check(clients_of(prog)[1].name == 'qpls', 'the client is qpls')
  check(vim.bo[prog].omnifunc == 'v:lua.vim.lsp.omnifunc', 'omnifunc is the language client\'s')
  check(vim.fn.maparg('K', 'n') ~= '' and vim.fn.maparg('gd', 'n') ~= '', 'K and gd are mapped in the buffer')

  -- "  wri" on line 6; C-x C-o there offers the built-ins that start so.
  vim.api.nvim_win_set_cursor(0, { 6, 0 })
  local keys = vim.api.nvim_replace_termcodes('A<C-x><C-o><Cmd>lua QplTestAwaitCompletion()<CR><Esc>', true, false, true)
  vim.api.nvim_feedkeys(keys, 'x', false)
  local words = {}
  for _, item in ipairs(QplTestItems or {}) do
    words[item.word] = true
  end
  check(words['write'] and words['writeln'], 'C-x C-o offers write and writeln (got ' .. vim.inspect(vim.tbl_keys(words)) .. ')')
  check(not words['count'], 'and not the program\'s count, which does not start with wri')
end

local ok, err = pcall(run)
check(ok, 'the test ran' .. (ok and '' or (': ' .. tostring(err))))
vim.cmd(failures == 0 and 'qall!' or 'cquit 1')
