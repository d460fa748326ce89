'use strict';
// Linking devices and terminals, what the companion seeds, and the social endpoints.
const test = require('node:test');
const assert = require('node:assert/strict');
const nacl = require('tweetnacl');
const fs = require('node:fs');
const path = require('node:path');
const { startFixture, tokenSubject, c } = require('./helpers');
const tools = require('../src/tools');

test('device and terminal linking', async (t) => {
  const fx = await startFixture();
  t.after(() => fx.close());
  const account = await fx.newAccount();

  await t.test('a device link is answered once and hands over the sealed secret with a token', async () => {
    const device = nacl.box.keyPair();
    const publicKey = c.toBase64(device.publicKey);
    assert.deepEqual((await fx.api('POST', '/v1/auth/account/request', { publicKey })).body, { state: 'requested' });
    assert.deepEqual((await fx.api('POST', '/v1/auth/account/request', { publicKey })).body, { state: 'requested' });
    const response = c.toBase64(c.sealBox(account.secretBytes, device.publicKey));
    const unauthenticated = await fx.api('POST', '/v1/auth/account/response', { publicKey, response });
    assert.equal(unauthenticated.status, 401);
    assert.equal((await fx.api('POST', '/v1/auth/account/response', { publicKey, response }, account.token)).status, 200);
    const done = (await fx.api('POST', '/v1/auth/account/request', { publicKey })).body;
    assert.equal(done.state, 'authorized');
    assert.equal(tokenSubject(done.token), account.accountId);
    assert.deepEqual(c.openBox(c.fromBase64(done.response), device.secretKey), new Uint8Array(account.secretBytes));
    const unknown = await fx.api('POST', '/v1/auth/account/response', { publicKey: c.toBase64(c.randomBytes(32)), response }, account.token);
    assert.equal(unknown.status, 404);
  });

  await t.test('a device link can be answered with anything through the control API', async () => {
    const publicKey = c.toBase64(nacl.box.keyPair().publicKey);
    await fx.control('POST', '/control/account-links', { publicKey, accountId: account.accountId, response: 'AAAA' });
    assert.equal((await fx.api('POST', '/v1/auth/account/request', { publicKey })).body.response, 'AAAA');
  });

  await t.test('terminal requests: status, answer, and what the terminal opens', async () => {
    const unknown = await fx.api('GET', '/v1/auth/request/status?publicKey=' + encodeURIComponent(c.toBase64(c.randomBytes(32))));
    assert.deepEqual(unknown.body, { status: 'not_found', supportsV2: false });
    const contentPublicKey = c.fromBase64(account.contentPublicKey);
    for (const supportsV2 of [true, false]) {
      const terminal = await fx.control('POST', '/control/terminal-requests', { supportsV2 });
      assert.ok(terminal.link.startsWith('tandry://terminal?'));
      assert.equal(c.toBase64(c.fromBase64(terminal.link.slice(18))), terminal.publicKey);
      const query = '/v1/auth/request/status?publicKey=' + encodeURIComponent(terminal.publicKey);
      assert.deepEqual((await fx.api('GET', query)).body, { status: 'pending', supportsV2 });
      const plaintext = supportsV2 ? Buffer.concat([Buffer.from([0]), contentPublicKey]) : account.secretBytes;
      const response = c.toBase64(c.sealBox(plaintext, c.fromBase64(terminal.publicKey)));
      await fx.api('POST', '/v1/auth/response', { publicKey: terminal.publicKey, response }, account.token);
      assert.deepEqual((await fx.api('GET', query)).body, { status: 'authorized', supportsV2 });
      const seen = await fx.control('GET', '/control/terminal-requests?publicKey=' + encodeURIComponent(terminal.publicKey));
      assert.equal(seen.kind, supportsV2 ? 'contentKey' : 'secret');
      assert.equal(seen.opened, c.toBase64(plaintext));
      assert.equal(seen.accountId, account.accountId);
      const polled = await fx.api('POST', '/v1/auth/request', { publicKey: terminal.publicKey });
      assert.equal(polled.body.state, 'authorized');
    }
  });
});

test('what the companion seeds opens for the account', async (t) => {
  const fx = await startFixture();
  t.after(() => fx.close());

  await t.test('data keys wrap to the content key; legacy records use the secretbox', async () => {
    const account = await fx.newAccount();
    const contentSecret = c.contentKeyPair(account.secretBytes).secretKey;
    const base = `/control/accounts/${account.accountId}`;
    const modern = await fx.control('POST', `${base}/sessions`, { metadata: { name: 'Modern' }, agentState: { controlledByUser: false } });
    const legacy = await fx.control('POST', `${base}/sessions`, { legacy: true, metadata: { name: 'Legacy' } });
    const sessions = (await fx.api('GET', '/v1/sessions', undefined, account.token)).body.sessions;
    const byId = Object.fromEntries(sessions.map((s) => [s.id, s]));
    const key = c.unwrapDataKey(c.fromBase64(byId[modern.id].dataEncryptionKey), contentSecret);
    assert.equal(c.toBase64(key), modern.dataKey);
    assert.equal(c.encryptorFor(key, null).open(byId[modern.id].metadata).name, 'Modern');
    assert.deepEqual(c.encryptorFor(key, null).open(byId[modern.id].agentState), { controlledByUser: false });
    assert.equal(byId[legacy.id].dataEncryptionKey, undefined);
    assert.equal(c.openSecretBox(c.fromBase64(byId[legacy.id].metadata), account.secretBytes).name, 'Legacy');
    const machine = (await fx.api('GET', '/v1/machines', undefined, account.token)).body[0];
    const machineKey = c.unwrapDataKey(c.fromBase64(machine.dataEncryptionKey), contentSecret);
    const metadata = c.encryptorFor(machineKey, null).open(machine.metadata);
    assert.equal(metadata.daemonLastKnownStatus, 'running');
    assert.equal(c.encryptorFor(machineKey, null).open(machine.daemonState).status, 'running');
  });

  await t.test('a companion that knows only the content key', async () => {
    const account = await fx.newAccount({ companionKnows: 'contentKey' });
    const base = `/control/accounts/${account.accountId}`;
    const session = await fx.control('POST', `${base}/sessions`, {});
    const record = (await fx.api('GET', '/v1/sessions', undefined, account.token)).body.sessions[0];
    const contentSecret = c.contentKeyPair(account.secretBytes).secretKey;
    assert.equal(c.toBase64(c.unwrapDataKey(c.fromBase64(record.dataEncryptionKey), contentSecret)), session.dataKey);
    await assert.rejects(fx.control('POST', `${base}/sessions`, { legacy: true }), /400/);
    const bare = await fx.newAccount({ companionKnows: 'nothing' });
    await assert.rejects(fx.control('POST', `/control/accounts/${bare.accountId}/sessions`, {}), /400/);
  });

  await t.test('changing a session folder: files, binary content, removals and git steps', async () => {
    const account = await fx.newAccount();
    const base = `/control/accounts/${account.accountId}`;
    const session = await fx.control('POST', `${base}/sessions`, { git: true, files: { 'a.txt': 'one\n', 'old.txt': 'x\n' } });
    await fx.control('POST', `${base}/sessions/${session.id}/files`, {
      files: { 'a.txt': 'two\n', 'dir/b.bin': { base64: 'AAEC' } },
      git: [['mv', 'old.txt', 'new.txt'], ['add', 'dir/b.bin']],
    });
    assert.equal(fs.readFileSync(path.join(session.path, 'a.txt'), 'utf8'), 'two\n');
    assert.deepEqual([...fs.readFileSync(path.join(session.path, 'dir/b.bin'))], [0, 1, 2]);
    const status = await tools.run('git', ['status', '--porcelain'], { cwd: session.path });
    assert.match(status.stdout, /R {2}old\.txt -> new\.txt/);
    assert.match(status.stdout, / M a\.txt/);
    await fx.control('POST', `${base}/sessions/${session.id}/files`, { remove: ['a.txt'] });
    assert.equal(fs.existsSync(path.join(session.path, 'a.txt')), false);
    await assert.rejects(fx.control('POST', `${base}/sessions/${session.id}/files`, { files: { '../out.txt': 'x' } }), /400/);
    await assert.rejects(fx.control('POST', `${base}/sessions/${session.id}/files`, { git: ['status'] }), /400/);
  });

  await t.test('agent records, messages over REST, and deleting a session', async () => {
    const account = await fx.newAccount();
    const base = `/control/accounts/${account.accountId}`;
    const session = await fx.control('POST', `${base}/sessions`, {});
    const enc = c.encryptorFor(c.fromBase64(session.dataKey), null);
    const { messages } = await fx.control('POST', `${base}/sessions/${session.id}/messages`, {
      records: [
        { text: 'one' },
        { toolResult: { id: 't1', content: 'done' } },
        { event: { type: 'ready' } },
        { ciphertext: 'AAAA' },
      ],
    });
    assert.equal(enc.open(messages[0].content.c).content.data.type, 'assistant');
    assert.equal(enc.open(messages[1].content.c).content.data.message.content[0].tool_use_id, 't1');
    assert.deepEqual(enc.open(messages[2].content.c).content.data, { type: 'ready' });
    assert.equal(enc.open(messages[3].content.c), null);
    const posted = await fx.api('POST', `/v1/sessions/${session.id}/messages`, { message: enc.seal({ role: 'user', content: { type: 'text', text: 'from siri' } }), localId: 'L' }, account.token);
    assert.equal(posted.status, 200);
    const state = await fx.control('GET', `${base}/state`);
    assert.equal(state.companion.sessions[0].received[0].record.content.text, 'from siri');
    const list = (await fx.api('GET', '/v1/sessions', undefined, account.token)).body.sessions;
    assert.equal(list[0].lastMessage.localId, 'L');
    assert.equal((await fx.api('DELETE', `/v1/sessions/${session.id}`, undefined, account.token)).status, 200);
    assert.equal((await fx.api('DELETE', `/v1/sessions/${session.id}`, undefined, account.token)).status, 404);
    assert.equal((await fx.api('GET', `/v1/sessions/${session.id}/messages`, undefined, account.token)).status, 404);
  });
});

test('users, friends and feed', async (t) => {
  const fx = await startFixture();
  t.after(() => fx.close());
  const alice = await fx.newAccount();
  const bob = await fx.newAccount();
  await fx.control('PUT', `/control/accounts/${alice.accountId}/profile`, { username: 'alice', firstName: 'Alice' });
  await fx.control('PUT', `/control/accounts/${bob.accountId}/profile`, { username: 'bobby', firstName: 'Bob' });
  const as = (who) => (method, path, body) => fx.api(method, path, body, who.token);

  await t.test('search and profiles', async () => {
    assert.deepEqual((await as(alice)('GET', '/v1/user/search?query=bob')).body.users.map((u) => u.username), ['bobby']);
    assert.deepEqual((await as(alice)('GET', '/v1/user/search?query=alice')).body.users, [], 'not the caller');
    const profile = (await as(alice)('GET', `/v1/user/${bob.accountId}`)).body.user;
    assert.deepEqual(profile, { id: bob.accountId, firstName: 'Bob', lastName: null, avatar: null, username: 'bobby', bio: null, status: 'none' });
    assert.equal((await as(alice)('GET', '/v1/user/nobody')).status, 404);
    assert.equal((await as(alice)('POST', '/v1/friends/add', { uid: 'nobody' })).status, 404);
  });

  await t.test('a request, its acceptance and a removal as both sides see them', async () => {
    const steps = [
      [alice, 'add', bob, 'requested', 'pending'],
      [bob, 'add', alice, 'friend', 'friend'],
      [alice, 'remove', bob, 'pending', 'requested'],
    ];
    for (const [who, action, target, seenByActor, seenByTarget] of steps) {
      const answer = await as(who)('POST', `/v1/friends/${action}`, { uid: target.accountId });
      assert.equal(answer.body.status, seenByActor, `${action}: actor`);
      const back = (await as(target)('GET', `/v1/user/${who.accountId}`)).body.user;
      assert.equal(back.status, seenByTarget, `${action}: target`);
    }
    assert.deepEqual((await as(bob)('GET', '/v1/friends')).body.friends.map((f) => [f.id, f.status]), [[alice.accountId, 'requested']]);
  });

  await t.test('feed pages read away from their cursor', async () => {
    const base = `/control/accounts/${bob.accountId}`;
    for (let i = 0; i < 3; i += 1) await fx.control('POST', `${base}/feed`, { body: { kind: 'text', text: `t${i}` } });
    const cursorsOf = async (query) => (await as(bob)('GET', `/v1/feed${query}`)).body.items.map((i) => i.cursor);
    const all = (await as(bob)('GET', '/v1/feed')).body;
    assert.deepEqual(all.items.map((i) => i.body.kind), ['friend_request', 'text', 'text', 'text']);
    assert.equal(all.hasMore, false);
    assert.deepEqual(all.items.map((i) => i.cursor), ['0-1', '0-2', '0-3', '0-4']);
    const page = (await as(bob)('GET', '/v1/feed?limit=2')).body;
    assert.deepEqual([page.items.map((i) => i.cursor), page.hasMore], [['0-1', '0-2'], true]);
    const next = (await as(bob)('GET', '/v1/feed?limit=2&after=0-2')).body;
    assert.deepEqual([next.items.map((i) => i.cursor), next.hasMore], [['0-3', '0-4'], false]);
    assert.deepEqual(await cursorsOf('?after=0-2'), ['0-3', '0-4']);
    assert.deepEqual(await cursorsOf('?before=0-4'), ['0-3', '0-2', '0-1']);
    assert.deepEqual(await cursorsOf('?before=0-2'), ['0-1']);
    const state = await fx.control('GET', `${base}/state`);
    const posts = state.updates.filter((u) => u.body.t === 'new-feed-post');
    assert.equal(posts.length, 4);
    assert.ok(state.updates.some((u) => u.body.t === 'relationship-updated' && u.body.status === 'friend'));
  });
});
