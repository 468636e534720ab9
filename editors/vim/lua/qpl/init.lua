-- qpls for Neovim 0.7 and later: the filetype plugin calls attach() for
-- each QPL buffer, so the server runs only for QPL files, one per project
-- folder, and the buffer gets completion (C-x C-o) and the usual keys.
--
--   require('qpl').setup({ cmd = { '/opt/qide/bin/qpls' }, encoding = 'latin1' })
--
-- in init.lua changes the defaults below; let g:qpl_lsp = 0 turns it off.

local M = {}

M.config = {
  cmd = { 'qpls' },
  -- The bytes the files hold on disk; qpls counts lengths and columns in them.
  encoding = 'cp437',
  -- A folder holding one of these is the project; else the file's folder.
  root_markers = { 'qide.ini', '.git' },
  -- Buffer keys; false leaves a key alone.
  keys = {
    hover = 'K',
    definition = 'gd',
    references = 'gr',
    rename = '<leader>rn',
  },
}

-- One client per project folder, by its id.
local clients = {}

function M.setup(options)
  M.config = vim.tbl_deep_extend('force', M.config, options or {})
end

local function root_of(file)
  local dir = vim.fn.fnamemodify(file, ':p:h')
  for _, marker in ipairs(M.config.root_markers) do
    local found = vim.fn.findfile(marker, dir .. ';')
    if found ~= '' then
      return vim.fn.fnamemodify(found, ':p:h')
    end
    found = vim.fn.finddir(marker, dir .. ';')
    if found ~= '' then
      -- ':p' ends a folder with '/', so the first ':h' only drops that.
      return vim.fn.fnamemodify(found, ':p:h:h')
    end
  end
  return dir
end

local function on_attach(_, bufnr)
  vim.api.nvim_buf_set_option(bufnr, 'omnifunc', 'v:lua.vim.lsp.omnifunc')
  local maps = {
    hover = vim.lsp.buf.hover,
    definition = vim.lsp.buf.definition,
    references = vim.lsp.buf.references,
    rename = vim.lsp.buf.rename,
  }
  for what, fn in pairs(maps) do
    local key = M.config.keys[what]
    if key then
      vim.keymap.set('n', key, fn, { buffer = bufnr, silent = true, desc = 'qpls: ' .. what })
    end
  end
end

-- Starts qpls for the buffer's project unless it runs already, and attaches
-- the buffer to it. A missing qpls is said once and changes nothing else.
function M.attach(bufnr)
  local file = vim.api.nvim_buf_get_name(bufnr)
  if vim.fn.executable(M.config.cmd[1]) ~= 1 then
    if not M.warned then
      M.warned = true
      vim.notify('qpl: ' .. M.config.cmd[1] .. ' is not on the PATH; no language server', vim.log.levels.WARN)
    end
    return nil
  end
  local root = root_of(file ~= '' and file or vim.fn.getcwd() .. '/x')
  local id = clients[root]
  if id == nil or vim.lsp.get_client_by_id(id) == nil or vim.lsp.client_is_stopped(id) then
    id = vim.lsp.start_client({
      name = 'qpls',
      cmd = M.config.cmd,
      root_dir = root,
      workspace_folders = { { uri = vim.uri_from_fname(root), name = root } },
      init_options = { encoding = M.config.encoding },
      on_attach = on_attach,
    })
    clients[root] = id
  end
  if id ~= nil then
    vim.lsp.buf_attach_client(bufnr, id)
  end
  return id
end

return M
