// Drives `tabulon-cli mcp` with the MCP TypeScript SDK's own client over stdio, as an agent's
// host would: initialize, list tools and resources, open a workbook, write, read, evaluate,
// undo and save; read a million cells in pages that each stay under 1 MiB; call every tool.
//
//   TABULON_CLI=build/apps/tabulon-cli/tabulon-cli node --test
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import Ajv from 'ajv';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const cli = path.resolve(process.env.TABULON_CLI ?? path.join(root, 'build/apps/tabulon-cli/tabulon-cli'));
const fixture = path.join(root, 'libs/xlsx/tests/data/openpyxl_book.xlsx');

let client;
let tmp;
let largestMessage = 0;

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
  const transport = new StdioClientTransport({ command: cli, args: ['mcp', '--root', tmp], stderr: 'pipe' });
  await client.connect(transport);
  // Every message the server sends, measured as the client received it.
  const deliver = transport.onmessage;
  transport.onmessage = (message) => {
    largestMessage = Math.max(largestMessage, Buffer.byteLength(JSON.stringify(message)));
    deliver(message);
  };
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
  // Without a window there is no screenshot to take, so the tool is not offered.
  assert.equal(tools.length, 20);
  assert.ok(!tools.some((tool) => tool.name === 'screenshot'));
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

test('list_commands lists as the command line does, the three listings together', async () => {
  const listed = (await call('list_commands', {})).map((command) => command.id);
  const lined = JSON.parse(execFileSync(cli, ['commands', '--json'], { maxBuffer: 1 << 24 })).map((command) => command.id);
  assert.deepEqual(listed, lined);
  // Where one listing ends the next begins.
  const after = (id) => listed[listed.indexOf(id) + 1];
  assert.equal(after('home.manageRules'), 'draw.pen');
  assert.equal(after('draw.inkToShape'), 'chart.addElement');
});

test('every schema compiles under a strict validator', async () => {
  const { tools } = await client.listTools();
  // The catalogue's own copy holds the tools listed only with a window too.
  const catalogue = JSON.parse(fs.readFileSync(path.join(root, 'libs/mcp/tests/data/tools_list.json'))).tools;
  const ajv = new Ajv({ strict: true });
  for (const tool of [...tools, ...catalogue]) {
    for (const key of ['inputSchema', 'outputSchema']) {
      if (!tool[key]) continue;
      assert.doesNotThrow(() => ajv.compile(tool[key]), `${tool.name} ${key}`);
    }
  }
  assert.deepEqual(tools.filter((tool) => tool.outputSchema).map((tool) => tool.name),
    ['inspect_workbook', 'read_range', 'write_range', 'set_cell', 'get_cell', 'evaluate_formula',
      'format_range', 'undo', 'redo']);
});

test('structured results match their schemas', async () => {
  // The client checks each structured result against the tool's output schema itself.
  await client.callTool({ name: 'new_workbook', arguments: {} });
  for (const [name, args] of [['write_range', { range: 'A1', values: [[1, 'x']] }],
    ['read_range', { range: 'A1:B1' }], ['get_cell', { cell: 'A1' }], ['inspect_workbook', {}],
    ['evaluate_formula', { formula: 'SEQUENCE(2)' }], ['format_range', { range: 'A1', bold: true }],
    ['set_cell', { cell: 'C1', input: 3 }], ['undo', {}], ['redo', {}]]) {
    const result = await client.callTool({ name, arguments: args });
    assert.equal(result.isError, false, name);
    assert.deepEqual(result.structuredContent, JSON.parse(result.content[0].text), name);
  }
});

test('replies past 1 MiB come as pages that parse', async () => {
  await client.callTool({ name: 'new_workbook', arguments: {} });
  largestMessage = 0;
  const evaluated = await call('evaluate_formula', { formula: 'SEQUENCE(1000,1000)', max_cells: 1000000 });
  assert.match(evaluated.result.next_range, /^A\d+:ALL1000$/);
  assert.match(evaluated.result.truncated, /^this page was cut to fit 1 MiB/);

  const rows = Array.from({ length: 20000 }, (_, row) => [`needle ${row}`, 'needle']);
  await call('write_range', { range: 'A1', values: rows });
  let page = await call('execute_command', { command: 'edit.find', params: { what: 'needle', all: true } });
  assert.equal(page.count, 40000);
  const cells = new Set();
  let pages = 0;
  for (;;) {
    ++pages;
    page.results.forEach((hit) => cells.add(hit.cell));
    if (!page.next_page) break;
    page = await call('execute_command', { command: 'edit.find', page: page.next_page });
  }
  assert.ok(pages > 1, `${pages} pages`);
  assert.equal(cells.size, 40000);
  // Structured results travel twice (as text and as a value), within the one bound.
  assert.ok(largestMessage <= 1 << 20, `largest message ${largestMessage} bytes`);
});

test('open, write, read, evaluate, undo and save a workbook', async () => {
  const book = path.join(tmp, 'book.xlsx');
  fs.copyFileSync(fixture, book);
  await call('open_workbook', { path: book });
  assert.deepEqual((await call('read_range', { range: 'A1:B1' })).values, [['name', 'amount']]);

  await call('write_range', { range: 'D1', values: [[2, 3], ['=D1*E1', null]] });
  // Trailing empty cells and rows are left out.
  assert.deepEqual((await call('read_range', { range: 'D1:E2' })).values, [[2, 3], [6]]);
  assert.deepEqual(await call('evaluate_formula', { formula: 'SUM(D1:E2)' }),
    { formula: '=SUM(D1:E2)', result: 11 });

  await call('undo', {});
  assert.deepEqual((await call('read_range', { range: 'D1:E2' })).values, []);
  await call('set_cell', { cell: 'D5', input: 'kept' });

  const saved = path.join(tmp, 'saved.xlsx');
  await call('save_workbook', { path: saved });
  assert.ok(fs.statSync(saved).size > 0);
  await call('open_workbook', { path: saved });
  assert.equal((await call('get_cell', { cell: 'D5' })).value, 'kept');
});

test('bad calls are refused or reported', async () => {
  const refused = await client.callTool({ name: 'undo', arguments: { steps: -1 } });
  assert.equal(refused.isError, true);
  assert.match(refused.content[0].text, /^undo: argument `steps` must be at least 0/);
  const outside = await client.callTool({ name: 'save_workbook', arguments: { path: path.join(root, 'outside.xlsx') } });
  assert.equal(outside.isError, true);
  assert.match(outside.content[0].text, /is outside the folders this server may open and save in/);
  assert.equal(fs.existsSync(path.join(root, 'outside.xlsx')), false);
  // Only a regular file is ever replaced.
  const folder = path.join(tmp, 'folder.xlsx');
  fs.mkdirSync(folder);
  const notAFile = await client.callTool({ name: 'save_workbook', arguments: { path: folder } });
  assert.equal(notAFile.isError, true);
  assert.match(notAFile.content[0].text, /is not a regular file; nothing was saved/);
  assert.ok(fs.statSync(folder).isDirectory());
});

test('a million cells read page by page, every reply under 1 MiB', async () => {
  const side = 1000;
  const lines = [];
  for (let row = 0; row < side; ++row) {
    lines.push(Array.from({ length: side }, (_, col) => row * side + col).join(','));
  }
  const book = path.join(tmp, 'million.csv');
  fs.writeFileSync(book, lines.join('\n') + '\n');
  await call('open_workbook', { path: book });
  largestMessage = 0;
  const seen = new Uint8Array(side * side);
  let range;
  let pages = 0;
  do {
    const page = await call('read_range', range ? { range } : {});
    ++pages;
    const [start] = page.range.split(':');
    const firstRow = Number(start.match(/\d+/)[0]) - 1;
    page.values.forEach((values, i) => values.forEach((value, col) => {
      const at = (firstRow + i) * side + col;
      assert.equal(value, at, `cell ${at}`);
      seen[at] += 1;
    }));
    range = page.next_range;
  } while (range);
  assert.equal(pages, side * side / 2000);
  assert.ok(seen.every((count) => count === 1), 'every cell read exactly once');
  assert.ok(largestMessage > 0 && largestMessage <= 1 << 20, `largest message ${largestMessage} bytes`);
});

// The smallest arguments each tool works with; a listed tool missing here fails the test.
const minimalArguments = {
  execute_command: { command: 'cell.get', params: { cell: 'A1' } },
  list_commands: { search: 'bold' },
  inspect_workbook: {},
  read_range: { range: 'A1:B2' },
  write_range: { range: 'A1', values: [[1, 'x']] },
  set_cell: { cell: 'C1', input: '=A1*2' },
  get_cell: { cell: 'C1' },
  evaluate_formula: { formula: 'SUM(A1:C1)' },
  select: { range: 'A1:B2' },
  format_range: { range: 'A1:B2', bold: true },
  insert_chart: { range: 'A1:B2', type: 'line' },
  create_table: { range: 'A1:B2' },
  sort_range: { range: 'A1:A3', keys: ['A'] },
  filter: { column: 'A', values: ['1'] },
  open_workbook: { path: 'book.xlsx' },
  save_workbook: { path: 'every-tool.xlsx' },
  new_workbook: {},
  undo: {},
  redo: {},
  list_functions: { search: 'sum' },
};

test('every listed tool runs: none answers "unknown command"', async () => {
  const { tools } = await client.listTools();
  for (const [name, args] of Object.entries(minimalArguments)) {
    if (args.path) args.path = path.join(tmp, args.path);
  }
  fs.copyFileSync(fixture, path.join(tmp, 'book.xlsx'));
  // The workbook opened first and a new one made last, so that undo and redo have the edits
  // between them to work on.
  const rank = (tool) => ({ open_workbook: -1, new_workbook: 1 })[tool.name] ?? 0;
  for (const tool of [...tools].sort((a, b) => rank(a) - rank(b))) {
    const args = minimalArguments[tool.name];
    assert.ok(args, `${tool.name} has no arguments in this test`);
    const result = await client.callTool({ name: tool.name, arguments: args });
    const text = result.content[0].text;
    assert.doesNotMatch(text, /unknown command/, tool.name);
    assert.equal(result.isError, false, `${tool.name}: ${text}`);
  }
  // The screenshot, not listed here, still says why when called.
  const shot = await client.callTool({ name: 'screenshot', arguments: { path: path.join(tmp, 'shot.png') } });
  assert.equal(shot.isError, true);
  assert.match(shot.content[0].text, /^screenshot: no UI in headless mode/);
});
