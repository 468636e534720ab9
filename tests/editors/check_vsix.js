// node check_vsix.js VSIX: the packaged extension is whole and valid. Its
// manifest names the extension; package.json's contributions point at files
// the package holds; the language configuration and the grammar parse, the
// grammar tokenizes QPL as vscode-textmate loads it; the client's runtime
// packages are inside and the development tools are not.
'use strict';

const path = require('path');
const modules = process.env.QPL_NODE_MODULES;
const yauzl = require(path.join(modules, 'yauzl'));
const textmate = require(path.join(modules, 'vscode-textmate'));
const oniguruma = require(path.join(modules, 'vscode-oniguruma'));
const fs = require('fs');

let failures = 0;
function check(ok, what) {
  process.stdout.write((ok ? 'ok: ' : 'FAILED: ') + what + '\n');
  if (!ok) failures++;
}

function readZip(file) {
  return new Promise((resolve, reject) => {
    const entries = new Map();
    yauzl.open(file, { lazyEntries: true }, (err, zip) => {
      if (err) return reject(err);
      zip.on('entry', (entry) => {
        zip.openReadStream(entry, (e, stream) => {
          if (e) return reject(e);
          const chunks = [];
          stream.on('data', (c) => chunks.push(c));
          stream.on('end', () => {
            entries.set(entry.fileName, Buffer.concat(chunks));
            zip.readEntry();
          });
        });
      });
      zip.on('end', () => resolve(entries));
      zip.readEntry();
    });
  });
}

async function main() {
  const vsix = process.argv[2];
  const files = await readZip(vsix);
  const text = (name) => (files.has(name) ? files.get(name).toString('utf8') : null);
  const json = (name) => {
    try {
      return JSON.parse(text(name));
    } catch (e) {
      check(false, name + ' parses: ' + e.message);
      return null;
    }
  };

  const manifest = text('extension.vsixmanifest') || '';
  check(/<Identity [^>]*Id="qpl"[^>]*Version="2\.0\.0"[^>]*Publisher="qide"/.test(manifest),
        'the manifest names qide.qpl 2.0.0');
  const pkg = json('extension/package.json');
  if (!pkg) return;
  check(files.has('extension/' + path.normalize(pkg.main)), 'the main script ' + pkg.main + ' is packaged');
  const language = pkg.contributes.languages.find((l) => l.id === 'qpl');
  check(language && language.extensions.includes('.qps'), '.qps files are QPL');
  const config = language && json('extension/' + path.normalize(language.configuration));
  if (config) {
    check(config.comments.lineComment === '//' && config.comments.blockComment[0] === '(*',
          'the comment keys use // and (* *)');
    for (const rule of ['increaseIndentPattern', 'decreaseIndentPattern']) {
      const re = new RegExp(config.indentationRules[rule]);
      check(re instanceof RegExp, rule + ' is a regular expression');
    }
    const increase = new RegExp(config.indentationRules.increaseIndentPattern);
    const decrease = new RegExp(config.indentationRules.decreaseIndentPattern);
    check(increase.test('  if x then begin') && increase.test('switch n {') && !increase.test('  x := 1;'),
          'a line that opens a block indents the next');
    check(decrease.test('  end;') && decrease.test('}') && !decrease.test('  endless := 1'),
          'a line that closes a block steps back');
  }
  const contribution = pkg.contributes.grammars.find((g) => g.language === 'qpl');
  const grammarName = contribution && 'extension/' + path.normalize(contribution.path);
  check(grammarName && files.has(grammarName), 'the grammar ' + (contribution && contribution.path) + ' is packaged');
  check(files.has('extension/node_modules/vscode-languageclient/node.js'), 'the language client is packaged');
  check(![...files.keys()].some((f) => /node_modules\/(vscode-textmate|@vscode\/vsce)\//.test(f)),
        'the development tools are not');
  if (!grammarName || !files.has(grammarName)) return;

  const raw = textmate.parseRawGrammar(text(grammarName), 'qpl.tmLanguage.json');
  check(raw.scopeName === contribution.scopeName, 'the grammar\'s scope is ' + contribution.scopeName);
  const wasm = fs.readFileSync(path.join(modules, 'vscode-oniguruma', 'release', 'onig.wasm')).buffer;
  await oniguruma.loadWASM(wasm);
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (p) => new oniguruma.OnigScanner(p),
      createOnigString: (s) => new oniguruma.OnigString(s),
    }),
    loadGrammar: async (scope) => (scope === raw.scopeName ? raw : null),
  });
  const grammar = await registry.loadGrammar(raw.scopeName);
  const line = "begin writeln('x'); end";
  const scopes = grammar.tokenizeLine(line, textmate.INITIAL).tokens.map(
    (t) => line.slice(t.startIndex, t.endIndex) + '=' + t.scopes[t.scopes.length - 1]);
  check(scopes.includes('begin=keyword.control.qpl') && scopes.includes('writeln=support.function.builtin.qpl') &&
          scopes.includes('x=string.quoted.single.qpl'),
        'the packaged grammar tokenizes QPL: ' + scopes.join(' '));
}

main()
  .catch((e) => check(false, 'the check ran: ' + (e && e.stack ? e.stack : e)))
  .then(() => process.exit(failures === 0 ? 0 : 1));
