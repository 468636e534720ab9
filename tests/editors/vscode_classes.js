// node vscode_classes.js GRAMMAR FILE: the class letter of every character of
// FILE as the TextMate grammar scopes it (qpl_classes.cpp lists the letters),
// tokenized by vscode-textmate with vscode-oniguruma, as VS Code does.
'use strict';

const fs = require('fs');
const path = require('path');

const modules = process.env.QPL_NODE_MODULES;
const textmate = require(path.join(modules, 'vscode-textmate'));
const oniguruma = require(path.join(modules, 'vscode-oniguruma'));

// The first rule whose prefix one of the token's scopes has, innermost scope
// first for the words and numbers; a comment or string holds whatever it contains.
const containers = [
  ['comment.', 'c'],
  ['string.', 's'],
  ['meta.preprocessor.', 'p'],
];
const leaves = [
  ['keyword.control.', 'k'],
  ['keyword.operator.', 'o'],
  ['storage.type.', 't'],
  ['support.function.', 'r'],
  ['support.variable.', 'v'],
  ['constant.numeric.hex.', 'h'],
  ['constant.character.code.', 'x'],
  ['constant.numeric.', 'd'],
];

function letter(scopes) {
  for (const [prefix, l] of containers) {
    if (scopes.some((s) => s.startsWith(prefix))) return l;
  }
  const inner = scopes[scopes.length - 1];
  for (const [prefix, l] of leaves) {
    if (inner.startsWith(prefix)) return l;
  }
  return 'n';
}

async function main() {
  const [grammarPath, file] = process.argv.slice(2);
  const wasm = fs.readFileSync(path.join(modules, 'vscode-oniguruma', 'release', 'onig.wasm')).buffer;
  await oniguruma.loadWASM(wasm);
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (s) => new oniguruma.OnigString(s),
    }),
    loadGrammar: async (scope) =>
      scope === 'source.qpl'
        ? textmate.parseRawGrammar(fs.readFileSync(grammarPath, 'utf8'), grammarPath)
        : null,
  });
  const grammar = await registry.loadGrammar('source.qpl');
  let text = fs.readFileSync(file, 'latin1').split('\n');
  if (text[text.length - 1] === '') text.pop();
  let stack = textmate.INITIAL;
  const out = [];
  for (const line of text) {
    const result = grammar.tokenizeLine(line, stack);
    let row = '';
    for (const token of result.tokens) {
      row += letter(token.scopes).repeat(Math.min(token.endIndex, line.length) - token.startIndex);
    }
    out.push(row);
    stack = result.ruleStack;
  }
  process.stdout.write(out.map((r) => r + '\n').join(''));
}

main().catch((e) => {
  process.stderr.write(String(e && e.stack ? e.stack : e) + '\n');
  process.exit(1);
});
