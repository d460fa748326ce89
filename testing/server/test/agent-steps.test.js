'use strict';
// A scripted reply that stops for permission: the request appears in the agent state, and the user's answer
// decides which records the agent goes on with.
const test = require('node:test');
const assert = require('node:assert/strict');
const { startFixture, nextEvents, c } = require('./helpers');

test('a scripted reply waits for the permission answer', async (t) => {
  const fx = await startFixture();
  t.after(() => fx.close());
  const account = await fx.newAccount();
  const socket = await fx.connect(account.token);
  const ctl = (method, path, body) => fx.control(method, `/control/accounts/${account.accountId}${path}`, body);
  const created = await ctl('POST', '/sessions', {});
  const record = (await fx.api('GET', '/v1/sessions', undefined, account.token)).body.sessions[0];
  const contentSecret = c.contentKeyPair(account.secretBytes).secretKey;
  const enc = c.encryptorFor(c.unwrapDataKey(c.fromBase64(record.dataEncryptionKey), contentSecret), null);
  const step = (id) => ({
    permission: { id, tool: 'Bash', arguments: { command: 'ls' } },
    approved: [{ toolResult: { id, content: 'a.txt' } }, { text: `went on after ${id}` }],
    denied: [{ text: `stopped at ${id}` }],
  });
  await ctl('POST', `/sessions/${created.id}/script`, {
    replies: [[{ toolCall: { id: 't1', name: 'Bash', input: { command: 'ls' } } }, step('t1')], [step('t2')]],
  });
  const texts = async () => {
    const listed = (await fx.api('GET', `/v1/sessions/${created.id}/messages`, undefined, account.token)).body.messages;
    return listed.map((m) => enc.open(m.content.c)).filter((r) => r.role === 'agent')
      .map((r) => r.content.data.message.content[0].text).filter(Boolean);
  };
  const answer = (params) =>
    socket.emitWithAck('rpc-call', { method: `${created.id}:permission`, params: enc.seal(params) });
  const send = (text, localId) =>
    socket.emit('message', { sid: created.id, message: enc.seal({ role: 'user', content: { type: 'text', text } }), localId });

  // [request id, the answer, the text that follows it, updates until the request is raised]
  const cases = [['t1', true, 'went on after t1', 3], ['t2', false, 'stopped at t2', 2]];
  for (const [id, approved, expected, untilRaised] of cases) {
    const agentState = nextEvents(socket, 'update', untilRaised);
    send(`go ${id}`, `local-${id}`);
    const updates = await agentState;
    const raised = updates.find((u) => u.body.t === 'update-session');
    assert.ok(raised, 'the request is published');
    assert.deepEqual(Object.keys(enc.open(raised.body.agentState.value).requests), [id]);
    assert.equal((await texts()).includes(expected), false, 'nothing follows before the answer');
    const more = nextEvents(socket, 'update', approved ? 3 : 2);
    assert.equal((await answer({ id, approved })).ok, true);
    await more;
    assert.equal((await texts()).includes(expected), true);
  }
});
