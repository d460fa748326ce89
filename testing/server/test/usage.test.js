'use strict';
// The usage query: rows within the asked period, the grouping checked, a seeded failure.
const test = require('node:test');
const assert = require('node:assert/strict');
const { startFixture } = require('./helpers');

test('usage query', async (t) => {
  const fx = await startFixture();
  t.after(() => fx.close());
  const account = await fx.newAccount();
  const api = (body) => fx.api('POST', '/v1/usage/query', body, account.token);
  const rows = [
    { timestamp: 1000, tokens: { opus: 10 }, cost: { opus: 0.5 } },
    { timestamp: 5000, tokens: { haiku: 3 }, cost: { haiku: 0.01 } },
  ];
  await fx.control('PUT', `/control/accounts/${account.accountId}/usage`, { usage: rows });

  assert.deepEqual((await api({ startTime: 0, endTime: 9999, groupBy: 'day' })).body, { usage: rows });
  assert.deepEqual((await api({ startTime: 2000, endTime: 9999, groupBy: 'hour' })).body, { usage: [rows[1]] });
  assert.equal((await api({ startTime: 0, endTime: 1, groupBy: 'week' })).status, 400);
  assert.equal((await fx.api('POST', '/v1/usage/query', { startTime: 0, endTime: 1, groupBy: 'day' })).status, 401);

  await fx.control('PUT', `/control/accounts/${account.accountId}/usage`, {
    usage: [],
    failure: { status: 403, error: 'Usage is not available' },
  });
  const refused = await api({ startTime: 0, endTime: 9999, groupBy: 'day' });
  assert.equal(refused.status, 403);
  assert.equal(refused.body.error, 'Usage is not available');
});
