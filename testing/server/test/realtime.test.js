'use strict';
// The realtime channel: handshake, updates, messages, relayed remote calls and fault switches.
const test = require('node:test');
const assert = require('node:assert/strict');
const { io: connectSocket } = require('socket.io-client');
const { startFixture, nextEvents, c } = require('./helpers');

// The client's view of a seeded session: its key unwrapped with the account's content key.
async function clientSession(fx, account, options = {}) {
  const created = await fx.control('POST', `/control/accounts/${account.accountId}/sessions`, options);
  const list = (await fx.api('GET', '/v1/sessions', undefined, account.token)).body.sessions;
  const record = list.find((s) => s.id === created.id);
  const contentSecret = c.contentKeyPair(account.secretBytes).secretKey;
  const dataKey = record.dataEncryptionKey ? c.unwrapDataKey(c.fromBase64(record.dataEncryptionKey), contentSecret) : null;
  return { ...created, record, enc: c.encryptorFor(dataKey, account.secretBytes) };
}

function rpc(socket, enc, target, method, params) {
  return socket
    .emitWithAck('rpc-call', { method: `${target}:${method}`, params: enc.seal(params) })
    .then((ack) => ({ ok: ack.ok, error: ack.error, result: ack.ok ? enc.open(ack.result) : undefined, raw: ack }));
}

test('handshake', async (t) => {
  const fx = await startFixture();
  t.after(() => fx.close());
  const account = await fx.newAccount();

  const refused = [
    ['no auth', {}],
    ['wrong client type', { token: account.token, clientType: 'machine-scoped' }],
    ['unknown token', { token: 'a.b.c', clientType: 'user-scoped' }],
  ];
  for (const [name, auth] of refused) {
    await t.test(`refused: ${name}`, async () => {
      await assert.rejects(fx.connect(null, auth), { message: 'Invalid authentication token' });
    });
  }

  await t.test('a refusal ordered for the account hits the next handshake only', async () => {
    await fx.control('POST', `/control/accounts/${account.accountId}/refuse-handshakes`, {});
    await assert.rejects(fx.connect(account.token), { message: 'Connection refused' });
    const socket = await fx.connect(account.token);
    assert.equal(socket.connected, true);
    assert.equal((await fx.control('GET', `/control/accounts/${account.accountId}/connections`)).count, 1);
  });
});

test('updates, ephemeral events and messages', async (t) => {
  const fx = await startFixture();
  t.after(() => fx.close());
  const account = await fx.newAccount();
  const other = await fx.newAccount();
  const socket = await fx.connect(account.token);
  const second = await fx.connect(account.token);
  const stranger = await fx.connect(other.token);
  const strangerEvents = [];
  stranger.onAny((event, payload) => strangerEvents.push([event, payload]));

  let session;
  await t.test('seeding publishes numbered updates', async () => {
    const updates = nextEvents(socket, 'update', 2);
    session = await clientSession(fx, account, { files: { 'a.txt': 'hello\n' } });
    const got = await updates;
    assert.deepEqual(got.map((u) => [u.seq, u.body.t]), [[1, 'update-machine'], [2, 'new-session']]);
    assert.equal(got[1].body.id, session.id);
    assert.equal(session.enc.open(session.record.metadata).path, session.path);
  });

  await t.test('pushed updates and ephemeral events reach every connection of the account', async () => {
    const onFirst = nextEvents(socket, 'update');
    const onSecond = nextEvents(second, 'update');
    const ephemeral = nextEvents(second, 'ephemeral');
    await fx.control('POST', `/control/accounts/${account.accountId}/updates`, { body: { t: 'delete-session', sid: 'x' } });
    const payload = { type: 'activity', id: session.id, active: true, activeAt: 5, thinking: true };
    await fx.control('POST', `/control/accounts/${account.accountId}/ephemeral`, { payload });
    const [[a], [b], [e]] = await Promise.all([onFirst, onSecond, ephemeral]);
    assert.equal(a.seq, 3);
    assert.deepEqual(a, b);
    assert.deepEqual(e, payload);
  });

  await t.test('a message is stored, relayed with its local id, and opened by the companion', async () => {
    await fx.control('POST', `/control/accounts/${account.accountId}/sessions/${session.id}/script`, {
      replies: [[{ text: 'Hi there' }, { toolCall: { id: 'tool-1', name: 'Bash', input: { command: 'ls' } } }]],
    });
    const record = { role: 'user', content: { type: 'text', text: 'héllo ✓' }, meta: { sentFrom: 'web' } };
    const updates = nextEvents(second, 'update', 3);
    const activity = nextEvents(second, 'ephemeral', 2);
    socket.emit('message', { sid: session.id, message: session.enc.seal(record), localId: 'local-1', sentFrom: 'web' });
    const [mine, reply, tool] = await updates;
    assert.equal(mine.body.t, 'new-message');
    assert.equal(mine.body.message.localId, 'local-1');
    assert.deepEqual(session.enc.open(mine.body.message.content.c), record);
    assert.equal(session.enc.open(reply.body.message.content.c).content.data.message.content[0].text, 'Hi there');
    assert.equal(session.enc.open(tool.body.message.content.c).content.data.message.content[0].name, 'Bash');
    assert.deepEqual((await activity).map((e) => [e.type, e.id, e.thinking]), [
      ['activity', session.id, true],
      ['activity', session.id, false],
    ]);
    const state = await fx.control('GET', `/control/accounts/${account.accountId}/state`);
    assert.deepEqual(state.companion.sessions[0].received[0].record, record);
    const listed = (await fx.api('GET', `/v1/sessions/${session.id}/messages`, undefined, account.token)).body.messages;
    assert.deepEqual(listed.map((m) => m.seq), [3, 2, 1], 'newest first');
  });

  await t.test('a message to an unknown session is dropped', async () => {
    socket.emit('message', { sid: 'nope', message: 'AAAA', localId: 'l' });
    socket.emit('message', { sid: session.id });
    const state = await fx.control('GET', `/control/accounts/${account.accountId}/state`);
    assert.equal(state.sessions[0].messages.length, 3);
  });

  await t.test('nothing reached the other account', () => {
    assert.deepEqual(strangerEvents, []);
  });
});

test('remote calls relayed to the companion', async (t) => {
  const fx = await startFixture();
  t.after(() => fx.close());
  const account = await fx.newAccount();
  const socket = await fx.connect(account.token);
  const session = await clientSession(fx, account, { git: true, files: { 'a.txt': 'alpha\n', 'src/b.txt': 'beta alpha\n' } });
  const machines = (await fx.api('GET', '/v1/machines', undefined, account.token)).body;
  const contentSecret = c.contentKeyPair(account.secretBytes).secretKey;
  const machineEnc = c.encryptorFor(c.unwrapDataKey(c.fromBase64(machines[0].dataEncryptionKey), contentSecret), null);
  const machineId = machines[0].id;
  const ctl = (method, path, body) => fx.control(method, `/control/accounts/${account.accountId}${path}`, body);

  await t.test('session calls answer from the session folder', async () => {
    const cases = [
      ['bash', { command: 'pwd; cat a.txt; git rev-parse --abbrev-ref HEAD' }, (r) => assert.deepEqual(r, { success: true, stdout: `${session.path}\nalpha\nmain\n`, stderr: '', exitCode: 0 })],
      ['bash', { command: 'echo oops >&2; exit 3' }, (r) => assert.deepEqual(r, { success: false, stdout: '', stderr: 'oops\n', exitCode: 3 })],
      ['bash', { command: 'pwd', cwd: 'src' }, (r) => assert.equal(r.stdout, `${session.path}/src\n`)],
      ['bash', { command: 'pwd', cwd: '/' }, (r) => assert.equal(r.success, false)],
      ['readFile', { path: 'src/b.txt' }, (r) => assert.deepEqual(r, { success: true, content: Buffer.from('beta alpha\n').toString('base64') })],
      ['readFile', { path: `${session.path}/a.txt` }, (r) => assert.equal(r.success, true)],
      ['readFile', { path: '../../../../etc/passwd' }, (r) => assert.deepEqual(r, { success: false, error: 'File is outside the workspace' })],
      ['readFile', { path: 'missing.txt' }, (r) => assert.deepEqual(r, { success: false, error: 'File not found' })],
      ['ripgrep', { args: ['--files'] }, (r) => assert.deepEqual(r.stdout.split('\n').filter(Boolean).sort(), ['a.txt', 'src/b.txt'])],
      ['ripgrep', { args: ['-l', 'beta'] }, (r) => assert.deepEqual(r, { success: true, stdout: 'src/b.txt\n' })],
      ['ripgrep', { args: ['nomatch'] }, (r) => assert.deepEqual(r, { success: true, stdout: '' })],
      ['ripgrep', { args: ['--pre=sh', 'x'] }, (r) => assert.equal(r.success, false)],
      ['ripgrep', { args: ['root', '/etc'] }, (r) => assert.equal(r.success, false)],
    ];
    for (const [method, params, check] of cases) {
      const answer = await rpc(socket, session.enc, session.id, method, params);
      assert.equal(answer.ok, true, `${method} ${JSON.stringify(params)}`);
      check(answer.result);
    }
  });

  await t.test('permission answers move the request and publish the agent state', async () => {
    await ctl('POST', `/sessions/${session.id}/permission-requests`, { id: 'tool-9', tool: 'Bash', arguments: { command: 'rm x' } });
    const update = nextEvents(socket, 'update');
    const answer = await rpc(socket, session.enc, session.id, 'permission', { id: 'tool-9', approved: false, decision: 'denied' });
    assert.equal(answer.ok, true);
    const [u] = await update;
    const state = session.enc.open(u.body.agentState.value);
    assert.deepEqual(state.requests, {});
    assert.equal(state.completedRequests['tool-9'].status, 'denied');
    assert.equal(state.completedRequests['tool-9'].decision, 'denied');
    assert.equal(u.body.agentState.version, 2);
  });

  await t.test('machine calls: listing, spawning, stopping', async () => {
    const listing = await rpc(socket, machineEnc, machineId, 'listDirectory', { path: '.' });
    assert.deepEqual(listing.result.entries.map((e) => [e.name, e.type]), [['project-1', 'directory']]);
    const ask = await rpc(socket, machineEnc, machineId, 'spawn-tandry-session', { type: 'spawn-in-directory', directory: 'new/dir', approvedNewDirectoryCreation: false, agent: 'claude' });
    assert.deepEqual(ask.result, { type: 'requestToApproveDirectoryCreation', directory: 'new/dir' });
    const outside = await rpc(socket, machineEnc, machineId, 'spawn-tandry-session', { type: 'spawn-in-directory', directory: '/etc', approvedNewDirectoryCreation: true });
    assert.equal(outside.result.type, 'error');
    for (const named of [{ agent: '' }, { token: '' }, { agent: 'claude', token: '' }, { agent: 7 }]) {
      const refused = await rpc(socket, machineEnc, machineId, 'spawn-tandry-session', { type: 'spawn-in-directory', directory: 'new/dir', approvedNewDirectoryCreation: true, ...named });
      assert.equal(refused.result.type, 'error', JSON.stringify(named));
    }
    const spawned = await rpc(socket, machineEnc, machineId, 'spawn-tandry-session', { type: 'spawn-in-directory', directory: 'new/dir', approvedNewDirectoryCreation: true, agent: 'codex' });
    assert.equal(spawned.result.type, 'success');
    const sessions = (await fx.api('GET', '/v1/sessions', undefined, account.token)).body.sessions;
    const created = sessions.find((s) => s.id === spawned.result.sessionId);
    const key = c.unwrapDataKey(c.fromBase64(created.dataEncryptionKey), contentSecret);
    const metadata = c.encryptorFor(key, null).open(created.metadata);
    assert.equal(metadata.flavor, 'codex');
    assert.match(metadata.path, /\/new\/dir$/);
    // "~" is the machine's home, as the companion's shell reads it: no folder named "~" is made.
    const home = await rpc(socket, machineEnc, machineId, 'spawn-tandry-session', { type: 'spawn-in-directory', directory: '~/projects/website', approvedNewDirectoryCreation: true });
    assert.equal(home.result.type, 'success');
    const listed = (await fx.api('GET', '/v1/sessions', undefined, account.token)).body.sessions.find((s) => s.id === home.result.sessionId);
    const homePath = c.encryptorFor(c.unwrapDataKey(c.fromBase64(listed.dataEncryptionKey), contentSecret), null).open(listed.metadata).path;
    assert.match(homePath, /\/projects\/website$/);
    assert.doesNotMatch(homePath, /~/);
    const rootListing = await rpc(socket, machineEnc, machineId, 'listDirectory', { path: '~' });
    assert.deepEqual(rootListing.result.entries.map((e) => e.name).sort(), ['new', 'project-1', 'projects']);
    const stop = await rpc(socket, machineEnc, machineId, 'stop-daemon', {});
    assert.equal(typeof stop.result.message, 'string');
    const machine = (await fx.api('GET', '/v1/machines', undefined, account.token)).body[0];
    assert.equal(machine.active, false);
    assert.equal(machineEnc.open(machine.metadata).daemonLastKnownStatus, 'shutting-down');
  });

  await t.test('scripted behaviours and refusals', async () => {
    const cases = [
      [{ method: 'abort', behaviour: 'refuse', error: 'nope' }, 'abort', (a) => assert.deepEqual([a.ok, a.error], [false, 'nope'])],
      [{ method: 'readFile', behaviour: 'answer', result: { success: true, content: 'eA==' } }, 'readFile', (a) => assert.deepEqual(a.result, { success: true, content: 'eA==' })],
      [{ behaviour: 'garble' }, 'bash', (a) => assert.deepEqual([a.ok, a.result], [true, null])],
    ];
    for (const [behaviour, method, check] of cases) {
      await ctl('POST', '/rpc-behaviour', behaviour);
      check(await rpc(socket, session.enc, session.id, method, { path: 'a.txt', command: 'true' }));
      const normal = await rpc(socket, session.enc, session.id, 'readFile', { path: 'a.txt' });
      assert.equal(normal.result.success, true, 'a behaviour applies once by default');
    }
    const unknown = await socket.emitWithAck('rpc-call', { method: 'nobody:bash', params: session.enc.seal({}) });
    assert.deepEqual(unknown, { ok: false, error: 'RPC method not available' });
    const wrongKey = await socket.emitWithAck('rpc-call', { method: `${session.id}:bash`, params: machineEnc.seal({ command: 'true' }) });
    assert.deepEqual(wrongKey, { ok: false, error: 'Invalid parameters' });
    const state = await ctl('GET', '/state');
    assert.ok(state.companion.rpcLog.some((entry) => entry.method === 'abort' && entry.target === session.id));
  });

  await t.test('paused acknowledgements are held until resumed', async () => {
    await ctl('POST', '/acks', { paused: true });
    let answered = false;
    const call = rpc(socket, session.enc, session.id, 'readFile', { path: 'a.txt' }).then((a) => {
      answered = true;
      return a;
    });
    for (let i = 0; i < 50 && (await ctl('GET', '/state')).pausedAcks === 0; i += 1) await new Promise((r) => setImmediate(r));
    assert.equal(answered, false);
    assert.deepEqual((await ctl('GET', '/state')).heldAcks, [{ event: 'rpc-call', method: `${session.id}:readFile` }]);
    await ctl('POST', '/acks', { paused: false });
    assert.equal((await call).result.success, true);
  });

  await t.test('machine metadata writes are versioned', async () => {
    const first = await socket.emitWithAck('machine-update-metadata', { machineId, metadata: machineEnc.seal({ displayName: 'A' }), expectedVersion: 2 });
    assert.equal(first.result, 'success');
    assert.equal(first.version, 3);
    const stale = await socket.emitWithAck('machine-update-metadata', { machineId, metadata: machineEnc.seal({ displayName: 'B' }), expectedVersion: 2 });
    assert.equal(stale.result, 'version-mismatch');
    assert.equal(stale.version, 3);
    assert.deepEqual(machineEnc.open(stale.metadata), { displayName: 'A' });
    const missing = await socket.emitWithAck('machine-update-metadata', { machineId: 'nope', metadata: 'x', expectedVersion: 1 });
    assert.equal(missing.result, 'error');
  });
});

test('dropping connections', async (t) => {
  const fx = await startFixture();
  t.after(() => fx.close());
  const account = await fx.newAccount();
  const reconnecting = () =>
    new Promise((resolve, reject) => {
      const socket = connectSocket(fx.standIn.url, {
        path: '/v1/updates',
        transports: ['websocket'],
        auth: { token: account.token, clientType: 'user-scoped' },
        reconnectionDelay: 10,
        reconnectionDelayMax: 20,
      });
      fx.sockets.push(socket);
      socket.once('connect', () => resolve(socket));
      socket.once('connect_error', reject);
    });
  const reconnected = (socket) => new Promise((resolve) => socket.once('connect', () => resolve(socket.recovered)));

  await t.test('a transport drop is reconnected, recovered only when asked', async () => {
    const socket = await reconnecting();
    for (const recover of [false, true]) {
      // Recovery resumes from the offset of the last update the client received.
      const seen = nextEvents(socket, 'update');
      await fx.control('POST', `/control/accounts/${account.accountId}/updates`, { body: { t: 'delete-session', sid: 's' } });
      await seen;
      const again = reconnected(socket);
      assert.equal((await fx.control('POST', `/control/accounts/${account.accountId}/drop`, { recover })).dropped, 1);
      assert.equal(await again, recover);
    }
  });

  await t.test('a server disconnect is final', async () => {
    const socket = await reconnecting();
    const reason = new Promise((resolve) => socket.once('disconnect', resolve));
    await fx.control('POST', `/control/accounts/${account.accountId}/drop`, { mode: 'server' });
    assert.equal(await reason, 'io server disconnect');
  });
});
