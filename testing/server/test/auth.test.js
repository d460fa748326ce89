'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startFixture, signChallenge, tokenSubject, c } = require('./helpers');

test('login with a signed challenge', async (t) => {
  const fx = await startFixture();
  t.after(() => fx.close());
  const secret = c.randomBytes(32);

  await t.test('the first login creates the account, the next one reaches it again', async () => {
    const first = await fx.api('POST', '/v1/auth', signChallenge(secret));
    const second = await fx.api('POST', '/v1/auth', signChallenge(secret));
    assert.equal(first.status, 200);
    assert.equal(second.status, 200);
    assert.notEqual(first.body.token, second.body.token);
    assert.equal(tokenSubject(first.body.token), tokenSubject(second.body.token));
    const other = await fx.api('POST', '/v1/auth', signChallenge(c.randomBytes(32)));
    assert.notEqual(tokenSubject(other.body.token), tokenSubject(first.body.token));
  });

  await t.test('an account made through the control API is the one its secret logs into', async () => {
    const account = await fx.newAccount();
    const login = await fx.api('POST', '/v1/auth', signChallenge(account.secretBytes));
    assert.equal(tokenSubject(login.body.token), account.accountId);
  });

  const cases = [
    ['signature over another challenge', (body) => ({ ...body, challenge: c.toBase64(c.randomBytes(32)) }), 401],
    ['signature by another key', (body) => ({ ...body, publicKey: signChallenge(c.randomBytes(32)).publicKey }), 401],
    ['truncated signature', (body) => ({ ...body, signature: body.signature.slice(0, 40) }), 401],
    ['missing public key', (body) => ({ ...body, publicKey: undefined }), 400],
    ['public key that is not base64', (body) => ({ ...body, publicKey: '@@@@' }), 400],
  ];
  for (const [name, mutate, status] of cases) {
    await t.test(`refused: ${name}`, async () => {
      const before = fx.standIn.store.accounts.size;
      const answer = await fx.api('POST', '/v1/auth', mutate(signChallenge(c.randomBytes(32))));
      assert.equal(answer.status, status);
      assert.equal(answer.body.token, undefined);
      assert.equal(fx.standIn.store.accounts.size, before, 'no account is created');
    });
  }

  await t.test('requests without a valid bearer token are refused', async () => {
    const account = await fx.newAccount();
    const forged = account.token.slice(0, -4) + (account.token.endsWith('AAAA') ? 'BBBB' : 'AAAA');
    for (const token of [undefined, 'nonsense', forged]) {
      assert.equal((await fx.api('GET', '/v1/sessions', undefined, token)).status, 401);
    }
    assert.equal((await fx.api('GET', '/v1/sessions', undefined, account.token)).status, 200);
  });

  await t.test('malformed requests get a clear status, and the server keeps serving', async () => {
    const account = await fx.newAccount();
    const raw = (method, path, body) =>
      fetch(fx.standIn.url + path, { method, headers: { Authorization: 'Bearer ' + account.token }, body }).then((r) => r.status);
    const cases = [
      ['POST', '/v1/kv', '{not json', 400],
      ['POST', '/v1/auth', '[]', 400],
      ['GET', '/v1/nowhere', undefined, 404],
      ['PUT', '/v1/sessions', '{}', 405],
      ['GET', '/v1/kv/%E0%A4%A', undefined, 400],
    ];
    for (const [method, path, body, status] of cases) assert.equal(await raw(method, path, body), status, `${method} ${path}`);
    assert.equal(await raw('GET', '/v1/sessions'), 200);
    assert.equal(await (await fetch(fx.standIn.url + '/')).text(), 'Welcome to Tandry Server!');
  });
});
