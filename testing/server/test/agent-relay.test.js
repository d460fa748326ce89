'use strict';
// The agent relay: scripted turns, activity while a turn runs, the replies inbox, and a retried call with the
// same request id that never runs the agent twice.
const test = require('node:test');
const assert = require('node:assert/strict');
const { startFixture } = require('./helpers');

test('the relay answers scripted turns, keeps replies and shows activity', async (t) => {
  const fx = await startFixture();
  t.after(() => fx.close());
  const account = await fx.newAccount();
  const ctl = (method, path, body) => fx.control(method, `/control/accounts/${account.accountId}${path}`, body);
  const chat = (body) => fx.api('POST', '/v1/agent/chat', body, account.token);

  await ctl('POST', '/agent/script', {
    turns: [{ reply: 'Hi there', delayMs: 150, steps: [{ ts: 1, kind: 'read', text: 'a.txt' }] }, { status: 503, error: 'Gateway down' }],
  });
  const pending = chat({ message: '[[SID:c1:a1]]\nhello', notify: { name: 'Me', threadId: 't1', agentId: 'a1' }, requestId: 'r1' });
  await new Promise((resolve) => setTimeout(resolve, 60));
  const during = await fx.api('GET', '/v1/agent/activity?sessionId=c1%3Aa1&gatewayType=tui', undefined, account.token);
  assert.deepEqual(during.body, { steps: [{ ts: 1, kind: 'read', text: 'a.txt' }], done: false });
  const first = await pending;
  assert.equal(first.body.reply, 'Hi there');
  const after = await fx.api('GET', '/v1/agent/activity?sessionId=c1%3Aa1', undefined, account.token);
  assert.equal(after.body.done, true);

  const failed = await chat({ message: 'again', requestId: 'r2' });
  assert.deepEqual([failed.status, failed.body.error], [503, 'Gateway down']);
  const echo = await chat({ message: 'line one\nsay this' });
  assert.equal(echo.body.reply, 'Echo: say this');

  const inbox = await fx.api('GET', '/v1/agent/replies', undefined, account.token);
  assert.deepEqual(inbox.body.replies.map((r) => [r.threadId, r.agentId, r.reply]), [
    ['t1', 'a1', 'Hi there'],
    [null, null, 'Echo: say this'],
  ]);
  assert.equal((await fx.api('GET', '/v1/agent/replies')).status, 401);
});

test('a retried call with the same request id runs the agent once', async (t) => {
  const fx = await startFixture();
  t.after(() => fx.close());
  const account = await fx.newAccount();
  const ctl = (method, path, body) => fx.control(method, `/control/accounts/${account.accountId}${path}`, body);
  const chat = (body) => fx.api('POST', '/v1/agent/chat', body, account.token);

  await ctl('POST', '/agent/script', { turns: [{ reply: 'once', dropAnswer: true, delayMs: 50 }] });
  await assert.rejects(chat({ message: 'do it', requestId: 'same' }));
  const retried = await chat({ message: 'do it', requestId: 'same' });
  assert.equal(retried.body.reply, 'once');
  // Two calls at once with one id share the one turn.
  const [a, b] = await Promise.all([chat({ message: 'x', requestId: 'pair' }), chat({ message: 'x', requestId: 'pair' })]);
  assert.equal(a.body.replyId, b.body.replyId);
  const state = await ctl('GET', '/agent');
  assert.equal(state.calls, 4);
  assert.deepEqual(state.turns.map((turn) => turn.requestId), ['same', 'pair']);
});

test('the relay keeps a bounded number of answers for retries', async (t) => {
  const fx = await startFixture();
  t.after(() => fx.close());
  const account = await fx.newAccount();
  const ctl = (method, path, body) => fx.control(method, `/control/accounts/${account.accountId}${path}`, body);
  const chat = (body) => fx.api('POST', '/v1/agent/chat', body, account.token);
  const { KEPT_ANSWERS } = require('../src/agent-relay');
  const calls = [];
  for (let i = 0; i < KEPT_ANSWERS + 20; i += 1) calls.push(chat({ message: `[[SID:s${i}]]\nhi ${i}`, requestId: `r${i}` }));
  await Promise.all(calls);
  const state = await ctl('GET', '/agent');
  assert.equal(state.keptAnswers, KEPT_ANSWERS);
  assert.ok(state.keptActivity <= KEPT_ANSWERS);
  assert.ok(state.replies.every((reply) => typeof reply.createdAt === 'number'));
  // The newest answer is still there for a retry: the agent does not run again.
  const before = state.turns.length;
  await chat({ message: 'again', requestId: `r${KEPT_ANSWERS + 19}` });
  assert.equal((await ctl('GET', '/agent')).turns.length, before);
});
