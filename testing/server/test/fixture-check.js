'use strict';
// Run by CTest under the stand-in fixture: the info file names a live server and control API.

const fs = require('node:fs');
const assert = require('node:assert/strict');

(async () => {
  const info = JSON.parse(fs.readFileSync(process.env.TANDRY_STANDIN_INFO, 'utf8'));
  assert.match(info.url, /^http:\/\/127\.0\.0\.1:\d+$/);
  assert.match(info.control, /^http:\/\/127\.0\.0\.1:\d+$/);
  const account = await (await fetch(info.control + '/control/accounts', { method: 'POST', body: '{}' })).json();
  const sessions = await fetch(info.url + '/v1/sessions', { headers: { Authorization: 'Bearer ' + account.token } });
  assert.equal(sessions.status, 200);
  assert.deepEqual(await sessions.json(), { sessions: [] });
  console.log('1 passed, 0 failed');
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
