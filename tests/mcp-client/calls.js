// What the suites share of their calls: a tool call's text parsed, and a cancelled call (an
// evaluation of about five seconds started, cancelled after `afterMs`) with the wait of the
// next call, in milliseconds.
import assert from 'node:assert/strict';

export async function toolResult(client, name, args) {
  const result = await client.callTool({ name, arguments: args });
  assert.equal(result.isError, false, `${name}: ${result.content[0]?.text}`);
  return JSON.parse(result.content[0].text);
}

export const kLongEvaluation = '=0' + '+SUM(MAKEARRAY(601,600,LAMBDA(r,c,r*c)))'.repeat(60);

export async function waitAfterACancelledEvaluation(client, call, afterMs) {
  const controller = new AbortController();
  const running = client.callTool({ name: 'evaluate_formula', arguments: { formula: kLongEvaluation } }, undefined,
    { signal: controller.signal });
  await new Promise((resolve) => setTimeout(resolve, afterMs));
  controller.abort('enough');
  await assert.rejects(running);
  const stopped = Date.now();
  assert.deepEqual(await call('evaluate_formula', { formula: '1+1' }), { formula: '=1+1', result: 2 });
  return Date.now() - stopped;
}
