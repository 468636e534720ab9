-- Neovim as the client of qpls, configured the way a user configures it:
-- qpls starts for *.qps files and attaches to their buffers. The program
-- holds an error, a call of copy and a call of a procedure; the test checks
-- the diagnostic, the hover text, the definition, completion and the
-- outline, then edits the buffer (Neovim sends the edits by range) and
-- checks that the diagnostics clear and come back where the new error is,
-- each awaited as an event with a generous bound. Every position lies after
-- multi-byte characters on its line, so a server that counted bytes, or
-- read the positions of requests and edits as bytes, fails.
--
--   QPLS=<qpls> QPLS_PROGRAM=<prog.qps> nvim --headless -u NONE -i NONE -n -c "luafile qpls_test.lua"
--
-- Ends Neovim with status 0 when every check holds, 1 otherwise.

local bound_ms = 30000
local failures = 0

local function say(text)
  io.stdout:write(text .. '\n')
end

local function check(ok, what)
  if ok then
    say('ok: ' .. what)
  else
    failures = failures + 1
    say('FAILED: ' .. what)
  end
end

local function run()
  local qpls = assert(os.getenv('QPLS'), 'QPLS names the server')
  local program = assert(os.getenv('QPLS_PROGRAM'), 'QPLS_PROGRAM names the program')

  local client_id = vim.lsp.start_client({
    name = 'qpls',
    cmd = { qpls },
    root_dir = vim.fn.fnamemodify(program, ':h'),
  })
  check(client_id ~= nil, 'qpls started')
  vim.api.nvim_create_autocmd('BufReadPost', {
    pattern = '*.qps',
    callback = function(args)
      vim.lsp.buf_attach_client(args.buf, client_id)
    end,
  })

  vim.cmd('edit ' .. vim.fn.fnameescape(program))
  local buf = vim.api.nvim_get_current_buf()
  local lines = vim.api.nvim_buf_get_lines(buf, 0, -1, false)

  -- The diagnostic: "Unknown identifier: t" on the line "  s := '│' + t;",
  -- at the byte of the t, 0-based in Neovim.
  local got = vim.wait(bound_ms, function()
    return #vim.diagnostic.get(buf) > 0
  end, 20)
  check(got, 'a diagnostic was published')
  local diagnostics = vim.diagnostic.get(buf)
  local error_row = 11
  local error_col = select(2, lines[error_row + 1]:find('+ t', 1, true)) - 1
  if got then
    local d = diagnostics[1]
    check(#diagnostics == 1, 'one diagnostic')
    check(d.lnum == error_row, 'the diagnostic is on line ' .. error_row .. ' (is ' .. d.lnum .. ')')
    check(d.col == error_col, 'the diagnostic is at byte ' .. error_col .. ' (is ' .. d.col .. ')')
    check(d.message == 'Unknown identifier: t', 'the message (is "' .. d.message .. '")')
    check(d.source == 'qplc', 'the source is qplc')
    check(d.severity == vim.diagnostic.severity.ERROR, 'an error')
  end

  local function request(method, row, col)
    vim.api.nvim_win_set_cursor(0, { row + 1, col })
    local params = vim.lsp.util.make_position_params()
    local answers = vim.lsp.buf_request_sync(buf, method, params, bound_ms)
    local answer = answers and answers[client_id]
    if answer == nil or answer.err ~= nil then
      return nil
    end
    return answer.result
  end

  -- Hover over copy, after a multi-byte character on its line.
  local copy_row = 9
  local copy_col = lines[copy_row + 1]:find('copy', 1, true) - 1
  local hover = request('textDocument/hover', copy_row, copy_col + 2)
  local value = hover and hover.contents and hover.contents.value or ''
  check(value:find('copy(string, longint, longint): string', 1, true) ~= nil,
    'hover shows the signature of copy (is "' .. value .. '")')

  -- The definition of the procedure greet, from its call after box lines.
  local call_row = 10
  local call_col = lines[call_row + 1]:find('greet', 1, true) - 1
  local definition = request('textDocument/definition', call_row, call_col + 1)
  local location = definition and (definition.uri and definition or definition[1])
  check(location ~= nil, 'a definition was found')
  if location then
    check(vim.uri_to_fname(location.uri) == vim.fn.fnamemodify(program, ':p'),
      'the definition is in the program (is ' .. location.uri .. ')')
    local start = location.range.start
    check(start.line == 3 and start.character == 10,
      'the definition is the name in "procedure greet" (is ' .. start.line .. ':' .. start.character .. ')')
  end

  -- Completion after the box lines, where a name is being typed.
  local typed_row = 10
  local typed_col = select(2, lines[typed_row + 1]:find('greet', 1, true)) - 2
  local completion = request('textDocument/completion', typed_row, typed_col)
  local items = completion and (completion.items or completion) or {}
  local labels = {}
  for _, item in ipairs(items) do
    labels[item.label] = true
  end
  check(labels['greet'] == true, 'completion offers greet')

  -- The outline: the program's variable and procedure, the parameter inside.
  local symbols = vim.lsp.buf_request_sync(buf, 'textDocument/documentSymbol',
    { textDocument = vim.lsp.util.make_text_document_params() }, bound_ms)
  local outline = symbols and symbols[client_id] and symbols[client_id].result or {}
  local names = {}
  for _, symbol in ipairs(outline) do
    table.insert(names, symbol.name)
  end
  check(table.concat(names, ',') == 's,greet', 'the outline is s,greet (is ' .. table.concat(names, ',') .. ')')

  -- Edits: the error fixed, its diagnostic cleared; a new error after the
  -- box lines, its diagnostic where it is.
  local function await_diagnostics(count)
    return vim.wait(bound_ms, function()
      return #vim.diagnostic.get(buf) == count
    end, 20)
  end
  vim.api.nvim_buf_set_text(buf, error_row, error_col, error_row, error_col + 1, { 's' })
  check(await_diagnostics(0), 'the diagnostic cleared after the fix')
  vim.api.nvim_buf_set_text(buf, typed_row, 0, typed_row, 0, { "  x := ''; " })
  check(await_diagnostics(1), 'a new diagnostic after the next edit')
  local edited = vim.diagnostic.get(buf)[1]
  if edited then
    check(edited.lnum == typed_row and edited.col == 2,
      'the new diagnostic is at ' .. typed_row .. ':2 (is ' .. edited.lnum .. ':' .. edited.col .. ')')
    check(edited.message == 'Unknown identifier: x', 'its message (is "' .. edited.message .. '")')
  end
  vim.api.nvim_buf_set_text(buf, typed_row, 2, typed_row, 3, { 's' })
  check(await_diagnostics(0), 'the diagnostic cleared after the second fix')
  -- An error after the box lines of the same line: its byte column.
  local line = vim.api.nvim_buf_get_lines(buf, typed_row, typed_row + 1, false)[1]
  local greet_col = line:find('greet', 1, true) - 1
  vim.api.nvim_buf_set_text(buf, typed_row, greet_col, typed_row, greet_col + 5, { 'greeet' })
  check(await_diagnostics(1), 'a diagnostic after the box lines')
  local after_box = vim.diagnostic.get(buf)[1]
  if after_box then
    check(after_box.col == greet_col and after_box.end_col == greet_col + 6,
      'it covers the name, bytes ' .. greet_col .. '..' .. (greet_col + 6) .. ' (is ' .. after_box.col .. '..' ..
      tostring(after_box.end_col) .. ')')
  end

  vim.lsp.stop_client(client_id)
end

local ok, problem = pcall(run)
if not ok then
  failures = failures + 1
  say('FAILED: ' .. tostring(problem))
end
say(failures == 0 and 'all checks passed' or (failures .. ' check(s) failed'))
vim.cmd(failures == 0 and 'qall!' or 'cquit')
