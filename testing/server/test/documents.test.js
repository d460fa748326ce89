'use strict';
// Versioned documents: the key-value store, settings and artifacts.
const test = require('node:test');
const assert = require('node:assert/strict');
const { startFixture } = require('./helpers');

test('key-value store', async (t) => {
  const fx = await startFixture();
  t.after(() => fx.close());
  const account = await fx.newAccount();
  const kv = (method, path, body) => fx.api(method, path, body, account.token);
  const mutate = (mutations) => kv('POST', '/v1/kv', { mutations });

  await t.test('versions: create with -1, update with the current version, stale versions conflict', async () => {
    const steps = [
      [[{ key: 'a', value: 'x', version: -1 }], 200, [{ key: 'a', version: 1 }]],
      [[{ key: 'a', value: 'y', version: -1 }], 409, [{ key: 'a', error: 'version-mismatch', version: 1, value: 'x' }]],
      [[{ key: 'a', value: 'y', version: 1 }], 200, [{ key: 'a', version: 2 }]],
      [[{ key: 'a', value: 'z', version: 1 }], 409, [{ key: 'a', error: 'version-mismatch', version: 2, value: 'y' }]],
      [[{ key: 'b', value: 'q', version: 3 }], 409, [{ key: 'b', error: 'version-mismatch', version: -1, value: null }]],
    ];
    for (const [mutations, status, expected] of steps) {
      const answer = await mutate(mutations);
      assert.equal(answer.status, status, JSON.stringify(mutations));
      if (status === 200) assert.deepEqual(answer.body, { success: true, results: expected });
      else assert.deepEqual(answer.body, { success: false, errors: expected });
    }
    assert.deepEqual((await kv('GET', '/v1/kv/a')).body, { key: 'a', value: 'y', version: 2 });
  });

  await t.test('a batch with one stale entry changes nothing', async () => {
    const answer = await mutate([
      { key: 'fresh', value: '1', version: -1 },
      { key: 'a', value: 'w', version: 0 },
    ]);
    assert.equal(answer.status, 409);
    assert.equal((await kv('GET', '/v1/kv/fresh')).status, 404);
    assert.equal((await kv('GET', '/v1/kv/a')).body.value, 'y');
  });

  await t.test('delete, then re-create continues the version', async () => {
    assert.deepEqual((await mutate([{ key: 'a', value: null, version: 2 }])).body, {
      success: true,
      results: [{ key: 'a', version: 3 }],
    });
    assert.equal((await kv('GET', '/v1/kv/a')).status, 404);
    assert.equal((await mutate([{ key: 'a', value: null, version: 3 }])).status, 409, 'a deleted key expects -1');
    assert.deepEqual((await mutate([{ key: 'a', value: 'again', version: -1 }])).body.results, [{ key: 'a', version: 4 }]);
  });

  await t.test('keys with "/" and blanks travel percent-encoded', async () => {
    const key = 'rooms.x/y z';
    await mutate([{ key, value: 'v', version: -1 }]);
    const answer = await kv('GET', '/v1/kv/' + encodeURIComponent(key));
    assert.deepEqual(answer.body, { key, value: 'v', version: 1 });
  });

  await t.test('100 entries is the limit of a mutation and of a bulk read', async () => {
    const many = (n) => Array.from({ length: n }, (_, i) => ({ key: `todo.${String(i).padStart(3, '0')}`, value: 'v', version: -1 }));
    assert.equal((await mutate(many(101))).status, 400);
    assert.equal((await kv('GET', '/v1/kv/todo.000')).status, 404, 'nothing of a refused batch is written');
    assert.equal((await mutate(many(100))).status, 200);
    const keys = many(101).map((m) => m.key);
    assert.equal((await kv('POST', '/v1/kv/bulk', { keys })).status, 400);
    const bulk = await kv('POST', '/v1/kv/bulk', { keys: keys.slice(99) });
    assert.deepEqual(bulk.body, { values: [{ key: 'todo.099', value: 'v', version: 1 }] });
  });

  await t.test('listing by prefix and limit', async () => {
    const cases = [
      ['/v1/kv?prefix=todo.&limit=3', 200, ['todo.000', 'todo.001', 'todo.002']],
      ['/v1/kv?prefix=rooms.', 200, ['rooms.x/y z']],
      ['/v1/kv?prefix=todo.&limit=0', 200, []],
      ['/v1/kv?prefix=none.', 200, []],
      ['/v1/kv?limit=1001', 400, null],
    ];
    for (const [path, status, keys] of cases) {
      const answer = await kv('GET', path);
      assert.equal(answer.status, status, path);
      if (keys) assert.deepEqual(answer.body.items.map((item) => item.key), keys, path);
    }
    assert.equal((await kv('GET', '/v1/kv')).body.items.length, 100);
  });

  await t.test('malformed mutations are refused', async () => {
    for (const mutations of [undefined, [{ key: 'k', value: 5, version: -1 }], [{ key: '', value: 'v', version: -1 }], [{ key: 'k', value: 'v' }], [{ key: 'k', value: 'v', version: -1 }, { key: 'k', value: 'w', version: -1 }]]) {
      assert.equal((await mutate(mutations)).status, 400, JSON.stringify(mutations));
    }
  });

  await t.test('accounts do not see each other', async () => {
    const other = await fx.newAccount();
    assert.equal((await fx.api('GET', '/v1/kv/todo.000', undefined, other.token)).status, 404);
    assert.deepEqual((await fx.api('GET', '/v1/kv', undefined, other.token)).body, { items: [] });
  });

  await t.test('every write was published as kv-batch-update with rising sequence numbers', async () => {
    const state = await fx.control('GET', `/control/accounts/${account.accountId}/state`);
    const seqs = state.updates.map((u) => u.seq);
    assert.deepEqual(seqs, seqs.map((_, i) => i + 1));
    const kvUpdates = state.updates.filter((u) => u.body.t === 'kv-batch-update');
    assert.deepEqual(kvUpdates[0].body.changes, [{ key: 'a', value: 'x', version: 1 }]);
    assert.ok(kvUpdates.some((u) => u.body.changes.some((ch) => ch.key === 'a' && ch.value === null)));
  });
});

test('settings and artifacts versions', async (t) => {
  const fx = await startFixture();
  t.after(() => fx.close());
  const account = await fx.newAccount();
  const api = (method, path, body) => fx.api(method, path, body, account.token);

  await t.test('settings: version-mismatch carries the current copy', async () => {
    assert.deepEqual((await api('GET', '/v1/account/settings')).body, { settings: null, settingsVersion: 0 });
    assert.deepEqual((await api('POST', '/v1/account/settings', { settings: 'S1', expectedVersion: 0 })).body, {
      success: true,
      version: 1,
    });
    assert.deepEqual((await api('POST', '/v1/account/settings', { settings: 'S2', expectedVersion: 0 })).body, {
      success: false,
      error: 'version-mismatch',
      currentVersion: 1,
      currentSettings: 'S1',
    });
    assert.deepEqual((await api('GET', '/v1/account/settings')).body, { settings: 'S1', settingsVersion: 1 });
  });

  await t.test('artifacts: create, conflict, update, delete', async () => {
    const created = await api('POST', '/v1/artifacts', { id: 'art1', header: 'H', body: 'B', dataEncryptionKey: 'K' });
    assert.equal(created.status, 200);
    assert.equal(created.body.headerVersion, 1);
    assert.equal((await api('POST', '/v1/artifacts', { id: 'art1', header: 'H', body: 'B', dataEncryptionKey: 'K' })).status, 409);
    const stale = await api('POST', '/v1/artifacts/art1', { header: 'H2', expectedHeaderVersion: 0 });
    assert.equal(stale.body.error, 'version-mismatch');
    const fresh = await api('POST', '/v1/artifacts/art1', { body: 'B2', expectedBodyVersion: 1 });
    assert.deepEqual(fresh.body, { success: true, headerVersion: 1, bodyVersion: 2 });
    const list = (await api('GET', '/v1/artifacts')).body;
    assert.equal(list.length, 1);
    assert.equal(list[0].body, undefined, 'the list carries no bodies');
    assert.equal((await api('GET', '/v1/artifacts/art1')).body.body, 'B2');
    assert.equal((await api('DELETE', '/v1/artifacts/art1')).status, 200);
    const again = await api('DELETE', '/v1/artifacts/art1');
    assert.deepEqual([again.status, again.body], [404, { error: 'Artifact not found' }]);
  });

  await t.test('connected services', async () => {
    assert.deepEqual((await api('DELETE', '/v1/connect/openai')).body, { error: 'openai account not connected' });
    assert.equal((await api('POST', '/v1/connect/openai/register', { token: '{"t":1}' })).body.success, true);
    assert.deepEqual((await api('GET', '/v1/account/profile')).body.connectedServices, ['openai']);
    assert.equal((await api('DELETE', '/v1/connect/openai')).status, 200);
    assert.deepEqual((await api('GET', '/v1/connect/github/params')).body, { error: 'GitHub OAuth not configured' });
  });
});

test('held REST answers', async (t) => {
  const fx = await startFixture();
  t.after(() => fx.close());
  const account = await fx.newAccount();
  const other = await fx.newAccount();
  const ctl = (method, path, body) => fx.control(method, `/control/accounts/${account.accountId}${path}`, body);
  const held = async () => (await ctl('GET', '/rest-holds')).held;
  const until = async (check) => {
    for (let i = 0; i < 200 && !(await check()); i += 1) await new Promise((resolve) => setTimeout(resolve, 10));
    assert.ok(await check());
  };
  await ctl('PUT', '/rest-holds', { prefixes: ['/v1/kv'] });

  await t.test('a held call gets no answer; the client closing it is seen', async () => {
    const aborter = new AbortController();
    const call = fetch(fx.standIn.url + '/v1/kv/a', { headers: { Authorization: 'Bearer ' + account.token }, signal: aborter.signal });
    await until(async () => (await held()).length === 1);
    assert.deepEqual(await held(), [{ method: 'GET', path: '/v1/kv/a', closedByClient: false, released: false }]);
    aborter.abort();
    await assert.rejects(call);
    await until(async () => (await held())[0].closedByClient);
  });

  await t.test('other paths and other accounts are answered; lifting the hold answers 503', async () => {
    assert.equal((await fx.api('GET', '/v1/machines', undefined, account.token)).status, 200);
    assert.equal((await fx.api('GET', '/v1/kv/a', undefined, other.token)).status, 404);
    const waiting = fx.api('GET', '/v1/kv/b', undefined, account.token);
    await until(async () => (await held()).length === 2);
    await ctl('PUT', '/rest-holds', { prefixes: [] });
    assert.deepEqual(await waiting, { status: 503, body: { error: 'Held answer released' } });
    assert.equal((await fx.api('GET', '/v1/kv/b', undefined, account.token)).status, 404);
    assert.equal((await fx.control('PUT', `/control/accounts/${account.accountId}/rest-holds`, { prefixes: ['v1'] }).catch((e) => e.message)).includes('400'), true);
  });
});
