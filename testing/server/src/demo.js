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

// Posts the records one by one, a few milliseconds apart, as an agent writes them: each gets its own time.
async function converse(control, route, records) {
  for (const record of records) {
    await call(control, 'POST', route, { records: [record] });
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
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
    files: {
      'README.md': '# API\n',
      'src/server.js': 'console.log("hello");\n',
      'test/login.test.js': "const token = await login();\nexpect(readToken()).toBe(token);\n",
    },
    metadata: { name: 'Fix the flaky login test', summary: { text: 'Login test fix', updatedAt: Date.now() } },
  });
  const user = (text) => ({ record: { role: 'user', content: { type: 'text', text } } });
  await converse(control, `${base}/sessions/${api.id}/messages`, [
    user('The login test fails about one run in five on CI. Can you find out why and fix it?'),
    { text: 'I will run the test a few times and read it.' },
    {
      toolCall: {
        id: 'call-grep',
        name: 'Grep',
        input: { pattern: 'readToken', path: 'test', output_mode: 'files_with_matches' },
      },
    },
    { toolResult: { id: 'call-grep', content: 'test/login.test.js' } },
    { toolCall: { id: 'call-read', name: 'Read', input: { file_path: 'test/login.test.js' } } },
    {
      toolResult: {
        id: 'call-read',
        content: '     1\tconst token = await login();\n     2\texpect(readToken()).toBe(token);\n',
      },
    },
    { text: 'I found the race in the login test: the token is read before it is stored.' },
    {
      toolCall: {
        id: 'call-edit',
        name: 'Edit',
        input: {
          file_path: 'test/login.test.js',
          old_string: 'expect(readToken()).toBe(token);',
          new_string: 'await tokenStored();\nexpect(readToken()).toBe(token);',
        },
      },
    },
    { toolResult: { id: 'call-edit', content: 'The file test/login.test.js has been updated.' } },
    { toolCall: { id: 'call-1', name: 'Bash', input: { command: 'npm test', description: 'Run the tests' } } },
    { toolResult: { id: 'call-1', content: '> api@1.0.0 test\n> node --test\n\n12 passing (1.4s)' } },
    { text: 'All 12 tests pass now, and 20 runs in a row passed too. The fix waits for the token to be stored.' },
    user('Great, thanks. Please commit it.'),
  ]);
  await call(control, 'POST', `${base}/sessions/${api.id}/script`, {
    replies: [[{ text: 'On it. I will look at the test next.' }]],
  });

  const docs = await call(control, 'POST', `${base}/sessions`, {
    machineId: machine.id,
    folder: 'projects/docs',
    git: true,
    files: { 'guide.md': '# Guide\n' },
    metadata: { name: 'Write the setup guide', summary: { text: 'Setup guide', updatedAt: Date.now() } },
  });
  await converse(control, `${base}/sessions/${docs.id}/messages`, [
    user('Write a setup guide for new contributors: install, configure, run the tests.'),
    { text: 'I will draft the guide and ask before editing files.' },
    { toolCall: { id: 'call-ls', name: 'LS', input: { path: '.' } } },
    { toolResult: { id: 'call-ls', content: '- guide.md' } },
    {
      toolCall: {
        id: 'call-2',
        name: 'Edit',
        input: { file_path: 'guide.md', old_string: '# Guide', new_string: '# Setup guide' },
      },
    },
  ]);
  await call(control, 'POST', `${base}/sessions/${docs.id}/permission-requests`, {
    id: 'call-2',
    tool: 'Edit',
    arguments: { file_path: 'guide.md', old_string: '# Guide', new_string: '# Setup guide' },
  });
  return account;
}

async function main() {
  // --seed CONTROL: seed a stand-in that is already running, print the account (with its token) and stop.
  const seedIndex = process.argv.indexOf('--seed');
  if (seedIndex > 0) {
    const account = await seed(process.argv[seedIndex + 1]);
    process.stdout.write(JSON.stringify(account) + '\n');
    return;
  }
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
