// The MCP server bridged to the desktop program (`mcp --connect`), on the MCP TypeScript SDK's
// own client: the window runs on a virtual X server of its own, and a call the agent's host
// cancels stops its work in the window, so the next call is answered at once.
//
//   TABULON_CLI=build/apps/tabulon-cli/tabulon-cli node --test
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { toolResult, waitAfterACancelledEvaluation } from './calls.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const cli = path.resolve(process.env.TABULON_CLI ?? path.join(root, 'build/apps/tabulon-cli/tabulon-cli'));
const app = path.resolve(path.dirname(cli), '../tabulon/tabulon');
const xvfb = path.join(root, 'apps/tabulon/tests/xvfb.py');

let window;
let client;
let tmp;
let env;
let port;

const call = (name, args) => toolResult(client, name, args);

before(async () => {
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tabulon-mcp-window-'));
  env = { ...process.env, APPDATA: tmp };
  for (const name of ['TABULON_NO_PREFS', 'TABULON_LOG', 'TABULON_CONTROL_PORT']) delete env[name];
  window = spawn('python3', [xvfb, '--', app, '--control', '0'], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  port = await new Promise((resolve, reject) => {
    let seen = '';
    const timer = setTimeout(() => reject(new Error(`the window did not start: ${seen}`)), 60000);
    window.stderr.on('data', (chunk) => {
      seen += chunk;
      const found = seen.match(/control channel listening on 127\.0\.0\.1:(\d+)/);
      if (found && seen.includes('graphics: running on OpenGL')) {
        clearTimeout(timer);
        resolve(found[1]);
      }
    });
    window.on('exit', () => reject(new Error(`the window exited: ${seen}`)));
  });
  client = new Client({ name: 'tabulon-window-tests', version: '1.0.0' });
  await client.connect(new StdioClientTransport({ command: cli, args: ['mcp', '--connect', port], env, stderr: 'pipe' }));
});

after(async () => {
  await client?.close();
  if (port) {
    try {
      execFileSync(cli, ['send', port, 'app.quit', '{"force":true}'], { env, stdio: 'ignore', timeout: 30000 });
    } catch {
      window.kill();
    }
  }
  await new Promise((resolve) => (window.exitCode !== null ? resolve() : window.on('exit', resolve)));
  fs.rmSync(tmp, { recursive: true, force: true });
});

test('a cancelled evaluation stops in the window and the next call is answered at once', async () => {
  assert.equal((await call('evaluate_formula', { formula: '1+1' })).result, 2);
  const waited = await waitAfterACancelledEvaluation(client, call, 500);
  assert.ok(waited < 2000, `the next call waited ${waited} ms`);
});
