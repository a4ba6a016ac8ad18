// Drives `tabulon-cli mcp` with the MCP TypeScript SDK's own client over stdio, as an agent's
// host would: initialize, list tools and resources, open a workbook, write, read, evaluate,
// undo and save.
//
//   TABULON_CLI=build/apps/tabulon-cli/tabulon-cli node --test
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const cli = path.resolve(process.env.TABULON_CLI ?? path.join(root, 'build/apps/tabulon-cli/tabulon-cli'));
const fixture = path.join(root, 'libs/xlsx/tests/data/openpyxl_book.xlsx');

let client;
let tmp;

// The text of a successful tool call, parsed.
async function call(name, args) {
  const result = await client.callTool({ name, arguments: args });
  assert.equal(result.isError, false, `${name}: ${result.content[0]?.text}`);
  assert.equal(result.content.length, 1);
  assert.equal(result.content[0].type, 'text');
  return JSON.parse(result.content[0].text);
}

before(async () => {
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tabulon-mcp-'));
  client = new Client({ name: 'tabulon-tests', version: '1.0.0' });
  const transport = new StdioClientTransport({ command: cli, args: ['mcp'], stderr: 'pipe' });
  await client.connect(transport);
});

after(async () => {
  await client?.close();
  fs.rmSync(tmp, { recursive: true, force: true });
});

test('initialize names the server and its backend', () => {
  assert.deepEqual(client.getServerVersion(), { name: 'tabulon', title: 'Merrow Tessel', version: '0.8.0' });
  assert.match(client.getInstructions(), / Backend: headless \(in-process engine, no window\)\.$/);
  assert.deepEqual(client.getServerCapabilities().tools, { listChanged: false });
});

test('tools and resources are listed', async () => {
  const { tools } = await client.listTools();
  assert.equal(tools.length, 21);
  assert.equal(tools[0].name, 'execute_command');
  assert.equal(tools.at(-1).name, 'list_functions');
  const save = tools.find((tool) => tool.name === 'save_workbook');
  assert.equal(save.annotations.destructiveHint, true);

  const { resources } = await client.listResources();
  assert.deepEqual(resources.map((resource) => resource.uri),
    ['tabulon://workbook', 'tabulon://commands', 'tabulon://functions']);
  const { contents } = await client.readResource({ uri: 'tabulon://commands' });
  assert.ok(JSON.parse(contents[0].text).some((command) => command.id === 'cell.set'));
  await assert.rejects(client.readResource({ uri: 'tabulon://nothing' }), /resource not found: tabulon:\/\/nothing/);
});

test('open, write, read, evaluate, undo and save a workbook', async () => {
  const book = path.join(tmp, 'book.xlsx');
  fs.copyFileSync(fixture, book);
  await call('open_workbook', { path: book });
  assert.deepEqual((await call('read_range', { range: 'A1:B1' })).values, [['name', 'amount']]);

  await call('write_range', { range: 'D1', values: [[2, 3], ['=D1*E1', null]] });
  assert.deepEqual((await call('read_range', { range: 'D1:E2' })).values, [[2, 3], [6, null]]);
  assert.deepEqual(await call('evaluate_formula', { formula: 'SUM(D1:E2)' }),
    { formula: '=SUM(D1:E2)', result: 11 });

  await call('undo', {});
  assert.deepEqual((await call('read_range', { range: 'D1:E2' })).values, [[null, null], [null, null]]);
  await call('set_cell', { cell: 'D5', input: 'kept' });

  const saved = path.join(tmp, 'saved.xlsx');
  await call('save_workbook', { path: saved });
  assert.ok(fs.statSync(saved).size > 0);
  await call('open_workbook', { path: saved });
  assert.equal((await call('get_cell', { cell: 'D5' })).value, 'kept');
});

test('bad calls are refused or reported', async () => {
  await assert.rejects(client.callTool({ name: 'undo', arguments: { steps: -1 } }),
    /undo: argument `steps` must be at least 0/);
  const missing = await client.callTool({ name: 'insert_chart', arguments: { range: 'A1:B2', type: 'line' } });
  assert.equal(missing.isError, true);
  assert.equal(missing.content[0].text, 'insert_chart: unknown command `insert.chart`');
});
