// The QPL extension's client: starts qpls for QPL documents and hands it the
// settings it reads at start (the encoding of the files on disk).
'use strict';

const vscode = require('vscode');
const { LanguageClient, TransportKind } = require('vscode-languageclient/node');

let client;

function activate(context) {
  const settings = vscode.workspace.getConfiguration('qpl');
  const command = settings.get('server.path', 'qpls');
  const server = { command, transport: TransportKind.stdio };
  client = new LanguageClient(
    'qpls',
    'QPL language server',
    { run: server, debug: server },
    {
      documentSelector: [{ scheme: 'file', language: 'qpl' }, { scheme: 'untitled', language: 'qpl' }],
      initializationOptions: { encoding: settings.get('encoding', 'cp437') },
      synchronize: { configurationSection: 'qpl' },
    },
  );
  context.subscriptions.push(client);
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
