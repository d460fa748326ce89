'use strict';
// Link previews: made up for "/preview/" addresses, 404 for other pages, 400 for what is not a web address.
const test = require('node:test');
const assert = require('node:assert/strict');
const { startFixture } = require('./helpers');

test('link previews answer by address and need a signed-in caller', async (t) => {
  const fx = await startFixture();
  t.after(() => fx.close());
  const account = await fx.newAccount();
  const preview = (url, token = account.token) =>
    fx.api('GET', '/v1/link-preview?url=' + encodeURIComponent(url), undefined, token);

  const found = await preview('https://www.example.com/preview/notes');
  assert.equal(found.status, 200);
  assert.deepEqual(found.body, {
    title: 'A page on example.com',
    description: 'What /preview/notes says about itself, in a sentence or two.',
    siteName: 'example.com',
  });
  assert.equal((await preview('https://example.com/plain')).status, 404);
  assert.equal((await preview('javascript:alert(1)')).status, 400);
  assert.equal((await preview('not a url')).status, 400);
  assert.equal((await preview('https://example.com/preview/x', null)).status, 401);
});
