// The QPL grammar loaded as VS Code loads it: vscode-textmate with the
// oniguruma regular expressions of vscode-oniguruma (from QPL_NODE_MODULES,
// the extension's node_modules that npm ci filled).
'use strict';

const fs = require('fs');
const path = require('path');

const modules = process.env.QPL_NODE_MODULES;
const textmate = require(path.join(modules, 'vscode-textmate'));
const oniguruma = require(path.join(modules, 'vscode-oniguruma'));

// The grammar of the JSON text Source (named Name in messages).
async function loadGrammar(source, name) {
  const raw = textmate.parseRawGrammar(source, name);
  const wasm = fs.readFileSync(path.join(modules, 'vscode-oniguruma', 'release', 'onig.wasm')).buffer;
  await oniguruma.loadWASM(wasm);
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (s) => new oniguruma.OnigString(s),
    }),
    loadGrammar: async (scope) => (scope === raw.scopeName ? raw : null),
  });
  return { raw, grammar: await registry.loadGrammar(raw.scopeName) };
}

module.exports = { loadGrammar, INITIAL: textmate.INITIAL, modules };
