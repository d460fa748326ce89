#!/usr/bin/env node
'use strict';
// Starts the stand-in with one account whose companion holds a machine and a couple of live sessions, for
// trying the desktop program by hand (scripts/run.sh). Writes {"url", "control", "accountId", "secret"} to
// --info FILE once everything is seeded, then runs until SIGTERM or SIGINT.

const fs = require('node:fs');
const path = require('node:path');
const { startStandIn } = require('./server');

async function call(control, method, route, body) {
  const response = await fetch(control + route, {
    method,
    headers: { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  if (!response.ok) throw new Error(`${method} ${route}: ${response.status} ${text}`);
  return text ? JSON.parse(text) : null;
}

async function seed(control) {
  const account = await call(control, 'POST', '/control/accounts', {});
  const base = `/control/accounts/${account.accountId}`;
  await call(control, 'PUT', `${base}/profile`, { firstName: 'Ada', lastName: 'Lovelace', username: 'ada' });
  const machine = await call(control, 'POST', `${base}/machines`, {
    metadata: { host: 'studio.local', displayName: 'Studio', platform: 'linux' },
  });

  const api = await call(control, 'POST', `${base}/sessions`, {
    machineId: machine.id,
    folder: 'projects/api',
    git: true,
    files: { 'README.md': '# API\n', 'src/server.js': 'console.log("hello");\n' },
    metadata: { name: 'Fix the flaky login test', summary: { text: 'Login test fix', updatedAt: Date.now() } },
  });
  await call(control, 'POST', `${base}/sessions/${api.id}/messages`, {
    records: [
      { text: 'I found the race in the login test: the token is read before it is stored.' },
      { toolCall: { id: 'call-1', name: 'Bash', input: { command: 'npm test', description: 'Run the tests' } } },
      { toolResult: { id: 'call-1', content: '12 passing' } },
      { text: 'All 12 tests pass now.' },
    ],
  });
  await call(control, 'POST', `${base}/sessions/${api.id}/script`, {
    replies: [[{ text: 'On it. I will look at the test next.' }]],
  });

  const docs = await call(control, 'POST', `${base}/sessions`, {
    machineId: machine.id,
    folder: 'projects/docs',
    git: true,
    files: { 'guide.md': '# Guide\n' },
    metadata: { name: 'Write the setup guide' },
  });
  await call(control, 'POST', `${base}/sessions/${docs.id}/messages`, {
    records: [{ text: 'I will draft the guide and ask before editing files.' }],
  });
  await call(control, 'POST', `${base}/sessions/${docs.id}/permission-requests`, {
    id: 'call-2',
    tool: 'Edit',
    arguments: { file_path: 'guide.md', old_string: '# Guide', new_string: '# Setup guide' },
  });
  return account;
}

async function main() {
  const infoIndex = process.argv.indexOf('--info');
  const infoPath = infoIndex > 0 ? process.argv[infoIndex + 1] : null;
  const standIn = await startStandIn({ port: 0, controlPort: 0 });
  const account = await seed(standIn.control);
  const info = { url: standIn.url, control: standIn.control, accountId: account.accountId, secret: account.secret };
  if (infoPath) {
    fs.mkdirSync(path.dirname(path.resolve(infoPath)), { recursive: true });
    fs.writeFileSync(infoPath + '.tmp', JSON.stringify(info) + '\n', { mode: 0o600 });
    fs.renameSync(infoPath + '.tmp', infoPath);
  }
  process.stdout.write(`Stand-in server at ${standIn.url} with account ${account.accountId}\n`);
  const stop = async () => {
    await standIn.close();
    if (infoPath) fs.rmSync(infoPath, { force: true });
    process.exit(0);
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
}

main().catch((error) => {
  process.stderr.write(`demo failed to start: ${error.stack || error}\n`);
  process.exit(1);
});
