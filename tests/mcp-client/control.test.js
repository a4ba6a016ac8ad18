// What an agent's host can do about its calls, on the MCP TypeScript SDK's own client: read
// an argument fault as a tool result, cancel a running recalculation or evaluation and go on
// at once, hear the progress of a long call; messages of other versions; and batches that
// cannot run or answer without bound.
//
//   TABULON_CLI=build/apps/tabulon-cli/tabulon-cli node --test
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { toolResult, waitAfterACancelledEvaluation } from './calls.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const cli = path.resolve(process.env.TABULON_CLI ?? path.join(root, 'build/apps/tabulon-cli/tabulon-cli'));

// A chain of sixty formulas of a twelfth of a second each once A1 is 1, instant while A1 is
// empty: setting A1 starts a recalculation of about five seconds.
const kChain = Array.from({ length: 60 }, (_, row) =>
  [`=${row === 0 ? '' : `B${row}+`}SUM(MAKEARRAY(1+$A$1*600,600,LAMBDA(r,c,r*c)))`]);

let client;

const call = (name, args) => toolResult(client, name, args);

before(async () => {
  client = new Client({ name: 'tabulon-control-tests', version: '1.0.0' });
  await client.connect(new StdioClientTransport({ command: cli, args: ['mcp'], stderr: 'pipe' }));
});

after(async () => {
  await client?.close();
});

test('argument faults come back as tool results the model can read', async () => {
  const cases = [
    [{ name: 'set_cell', arguments: {} },
      'set_cell: missing required argument `cell`; `cell` expects a string: Cell, e.g. "B7" or "Sheet2!C3"'],
    [{ name: 'read_range', arguments: { rnage: 'A1' } },
      'read_range: unknown argument `rnage`; it takes `range`, `formatted`, `formulas`, `max_cells`, `sheet`'],
    [{ name: 'format_range', arguments: { range: 'A1', horizontalAlign: 'middle' } },
      'format_range: `horizontalAlign` must be one of ["left","center","right","justify"], not `middle`; ' +
      '`horizontalAlign` expects one of ["left","center","right","justify"]: Horizontal alignment'],
    // A fault inside an argument is named by its path, as one of a whole argument is.
    [{ name: 'sort_range', arguments: { keys: ['A', { column: 'B', order: 'descending' }] } },
      'sort_range: `keys[1].order` must be one of ["asc","desc"], not `descending`'],
  ];
  for (const [params, text] of cases) {
    const result = await client.callTool(params);
    assert.equal(result.isError, true, params.name);
    assert.equal(result.content[0].text, text);
  }
  // A tool that is not listed is no tool call at all.
  await assert.rejects(client.callTool({ name: 'no_such_tool', arguments: {} }), /unknown tool `no_such_tool`/);
});

test('a cancelled recalculation answers nothing and keeps the workbook', async () => {
  await call('write_range', { range: 'B1', values: kChain });
  const before = await call('read_range', { range: 'A1:B60' });
  const progress = [];
  const controller = new AbortController();
  const running = client.callTool({ name: 'set_cell', arguments: { cell: 'A1', input: '1' } }, undefined,
    { signal: controller.signal, onprogress: (note) => progress.push(note) });
  await new Promise((resolve) => setTimeout(resolve, 1500));
  controller.abort('enough');
  await assert.rejects(running);

  const stopped = Date.now();
  assert.equal((await call('get_cell', { cell: 'A1' })).value, null);
  assert.ok(Date.now() - stopped < 1000, 'the next call was answered at once');
  assert.deepEqual(await call('read_range', { range: 'A1:B60' }), before);
  assert.ok(progress.length >= 1, 'progress was reported');
  assert.equal(progress[0].progress, 1);
});

test('a cancelled evaluation stops and the next call is answered at once', async () => {
  const waited = await waitAfterACancelledEvaluation(client, call, 300);
  assert.ok(waited < 1000, `the next call waited ${waited} ms`);
});

// Writes the lines to a server of its own and gives back its reply lines, parsed.
async function exchange(lines) {
  const server = spawn(cli, ['mcp'], { stdio: ['pipe', 'pipe', 'ignore'] });
  const replies = [];
  const reader = readline.createInterface({ input: server.stdout, crlfDelay: Infinity });
  const done = new Promise((resolve) => reader.on('close', resolve));
  reader.on('line', (line) => replies.push(line));
  server.stdin.end(lines.map((line) => JSON.stringify(line)).join('\n') + '\n');
  await done;
  return replies;
}

test('the message layer answers versions it does not speak', async () => {
  const replies = await exchange([
    { jsonrpc: '2.0', id: 1, method: 'initialize', params: { protocolVersion: '1999-01-01' } },
    { jsonrpc: '1.0', id: 2, method: 'ping' },
    { jsonrpc: '2.0', id: 3, method: 'ping' },
  ]);
  assert.equal(JSON.parse(replies[0]).result.protocolVersion, '2025-11-25');
  assert.deepEqual(JSON.parse(replies[1]),
    { error: { code: -32600, message: '`jsonrpc` must be "2.0"' }, id: 2, jsonrpc: '2.0' });
  assert.deepEqual(JSON.parse(replies[2]), { id: 3, jsonrpc: '2.0', result: {} });
});

test('a batch of 100,000 calls is refused in one short line', async () => {
  const batch = Array.from({ length: 100000 }, (_, i) => ({
    jsonrpc: '2.0', id: i, method: 'tools/call', params: { name: 'get_cell', arguments: { cell: 'A1' } },
  }));
  const replies = await exchange([batch, { jsonrpc: '2.0', id: 'after', method: 'ping' }]);
  assert.equal(replies.length, 2);
  assert.ok(replies[0].length < 1000, `${replies[0].length} bytes`);
  assert.match(JSON.parse(replies[0]).error.message, /^batch too large: it holds 100000 messages, at most 1000/);
  assert.equal(JSON.parse(replies[1]).id, 'after');
});

test('a batch of large reads is answered with errors past its reply budget', async () => {
  const values = Array.from({ length: 500 }, (_, row) => Array.from({ length: 20 }, (_, col) => row * 20 + col + 0.5));
  const batch = Array.from({ length: 100 }, (_, i) => ({
    jsonrpc: '2.0', id: i + 1, method: 'tools/call', params: { name: 'read_range', arguments: { range: 'A1:T500', max_cells: 10000 } },
  }));
  const replies = await exchange([
    { jsonrpc: '2.0', id: 0, method: 'tools/call', params: { name: 'write_range', arguments: { range: 'A1', values } } },
    batch,
    { jsonrpc: '2.0', id: 101, method: 'ping' },
  ]);
  assert.equal(replies.length, 3);
  assert.ok(replies[1].length < 1.1 * 1024 * 1024, `the batch's reply holds ${replies[1].length} bytes`);
  const answers = JSON.parse(replies[1]);
  assert.equal(answers.length, 100);
  const read = answers.findIndex((answer) => answer.error);
  assert.ok(read > 0 && read < 20, `${read} reads answered`);
  for (const answer of answers.slice(read + 1)) {
    assert.equal(answer.error.code, -32000);
    assert.match(answer.error.message, /^not run: the batch's replies already hold 1 MiB/);
  }
  // The server is still up.
  assert.deepEqual(JSON.parse(replies[2]), { id: 101, jsonrpc: '2.0', result: {} });
});
