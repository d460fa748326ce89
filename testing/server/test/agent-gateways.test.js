'use strict';
// Gateway addresses per machine and type, the Claude code exchange with its PKCE check, and the scripted
// HTTP gateway.
const test = require('node:test');
const assert = require('node:assert/strict');
const { createHash } = require('node:crypto');
const { startFixture } = require('./helpers');

const b64url = (buffer) => buffer.toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');

test('gateway addresses are kept per machine and type', async (t) => {
  const fx = await startFixture();
  t.after(() => fx.close());
  const account = await fx.newAccount();
  const api = (method, path, body) => fx.api(method, path, body, account.token);
  assert.deepEqual((await api('GET', '/v1/agents/gateway?type=tui&machineId=m1')).body, { gatewayUrl: null });
  assert.equal((await api('PUT', '/v1/agents/gateway', { machineId: 'm1', gatewayUrl: 'ws://127.0.0.1:1', type: 'openclaw' })).status, 200);
  assert.equal((await api('GET', '/v1/agents/gateway?type=openclaw&machineId=m1')).body.gatewayUrl, 'ws://127.0.0.1:1');
  assert.equal((await api('GET', '/v1/agents/gateway?type=tui&machineId=m1')).body.gatewayUrl, null);
  const bad = await api('PUT', '/v1/agents/gateway', { machineId: 'm1', gatewayUrl: 'file:///x', type: 'tui' });
  assert.deepEqual([bad.status, bad.body.error], [400, 'Invalid gateway URL']);
  assert.equal((await fx.api('GET', '/v1/agents/gateway?type=tui')).status, 401);
});

test('a code is exchanged once, and only with the verifier of its challenge', async (t) => {
  const fx = await startFixture();
  t.after(() => fx.close());
  const account = await fx.newAccount();
  const verifier = b64url(Buffer.alloc(32, 7));
  const challenge = b64url(createHash('sha256').update(verifier).digest());
  const code = await fx.control('POST', '/control/oauth/codes', { challenge, accessToken: 'at' });
  const exchange = (codeVerifier) =>
    fx.api('POST', '/v1/connect/anthropic/oauth/token', { code: code.code, state: 's', code_verifier: codeVerifier, redirect_uri: 'http://127.0.0.1:9/callback' }, account.token);
  assert.equal((await exchange('wrong')).status, 400);
  const good = await exchange(verifier);
  assert.deepEqual([good.status, good.body.access_token, good.body.expires_in], [200, 'at', 3600]);
  assert.equal((await exchange(verifier)).status, 400);
});

test('the scripted HTTP gateway answers in turn and keeps what it received', async (t) => {
  const fx = await startFixture();
  t.after(() => fx.close());
  const gateway = await fx.control('POST', '/control/gateways', { kind: 'http', script: [{ reply: 'one' }, { status: 500 }] });
  const post = async (message) => {
    const res = await fetch(gateway.url + '/message', { method: 'POST', body: JSON.stringify({ message }), headers: { 'content-type': 'application/json' } });
    return [res.status, await res.json()];
  };
  assert.deepEqual(await post('a'), [200, { reply: 'one' }]);
  assert.deepEqual((await post('b'))[0], 500);
  const log = await fx.control('GET', `/control/gateways/${gateway.id}`);
  assert.deepEqual(log.received, ['a', 'b']);
  await fx.control('DELETE', `/control/gateways/${gateway.id}`);
});
