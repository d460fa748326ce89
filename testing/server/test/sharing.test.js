'use strict';
// Session sharing: links, preview, joining with a wrapped key, the guest's list, members, revoking, leaving.
const test = require('node:test');
const assert = require('node:assert/strict');
const { startFixture } = require('./helpers');

test('session sharing', async (t) => {
  const fx = await startFixture();
  t.after(() => fx.close());
  const owner = await fx.newAccount();
  const guest = await fx.newAccount();
  await fx.control('PUT', `/control/accounts/${owner.accountId}/profile`, { firstName: 'Ada', lastName: 'L' });
  const session = await fx.control('POST', `/control/accounts/${owner.accountId}/sessions`, {});
  const as = (account) => (method, path, body) => fx.api(method, path, body, account.token);
  const ownerApi = as(owner);
  const guestApi = as(guest);

  const created = await ownerApi('POST', `/v1/sessions/${session.id}/shares`, { role: 'collaborator' });
  assert.equal(created.status, 200);
  const share = created.body.share;
  assert.equal(share.role, 'collaborator');
  const token = encodeURIComponent(share.token);

  assert.equal((await guestApi('POST', `/v1/sessions/${session.id}/shares`, {})).status, 404, 'only the owner shares');
  assert.deepEqual((await guestApi('GET', `/v1/sessions/join/${token}`)).body, {
    sessionId: session.id,
    isOwner: false,
    ownerName: 'Ada L',
    role: 'collaborator',
  });
  assert.equal((await ownerApi('GET', `/v1/sessions/join/${token}`)).body.isOwner, true);
  assert.equal((await guestApi('GET', '/v1/sessions/join/nothing')).status, 404);

  const joined = await guestApi('POST', '/v1/sessions/join', { token: share.token, dataEncryptionKey: 'AAEC' });
  assert.deepEqual(joined.body, { sessionId: session.id });
  const listed = (await guestApi('GET', '/v1/sessions')).body.sessions;
  assert.equal(listed.length, 1);
  assert.equal(listed[0].dataEncryptionKey, 'AAEC');
  assert.deepEqual(listed[0].shared, { ownerName: 'Ada L', role: 'collaborator' });
  assert.equal((await guestApi('GET', `/v1/sessions/${session.id}/messages`)).status, 200);

  const shares = (await ownerApi('GET', `/v1/sessions/${session.id}/shares`)).body;
  assert.equal(shares.shares.length, 1);
  assert.deepEqual(shares.members.map((m) => m.accountId), [guest.accountId]);

  assert.equal((await guestApi('DELETE', `/v1/sessions/${session.id}/leave`)).status, 200);
  assert.equal((await guestApi('GET', '/v1/sessions')).body.sessions.length, 0);
  assert.equal((await guestApi('DELETE', `/v1/sessions/${session.id}/leave`)).status, 404);

  await guestApi('POST', '/v1/sessions/join', { token: share.token, dataEncryptionKey: 'AAEC' });
  assert.equal((await ownerApi('DELETE', `/v1/sessions/${session.id}/members/${guest.accountId}`)).status, 200);
  assert.equal((await guestApi('GET', '/v1/sessions')).body.sessions.length, 0);
  assert.equal((await ownerApi('DELETE', `/v1/sessions/${session.id}/shares/${share.id}`)).status, 200);
  assert.equal((await guestApi('GET', `/v1/sessions/join/${token}`)).status, 404);
});
