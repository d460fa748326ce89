#!/usr/bin/env node
'use strict';
// CTest fixture helper.
//   fixture.js start INFO_FILE LOG_FILE: starts the stand-in in the background, returns once INFO_FILE exists.
//   fixture.js stop INFO_FILE: asks the stand-in started for INFO_FILE to shut down and waits for it.

const fs = require('node:fs');
const path = require('node:path');
const { spawn } = require('node:child_process');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function alive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

function readInfo(file) {
  try {
    return JSON.parse(fs.readFileSync(file, 'utf8'));
  } catch {
    return null;
  }
}

async function start(infoFile, logFile) {
  const previous = readInfo(infoFile);
  if (previous && alive(previous.pid)) await stop(infoFile);
  fs.rmSync(infoFile, { force: true });
  fs.mkdirSync(path.dirname(path.resolve(logFile)), { recursive: true });
  const log = fs.openSync(logFile, 'w');
  const child = spawn(process.execPath, [path.join(__dirname, 'main.js'), '--info', infoFile], {
    detached: true,
    stdio: ['ignore', log, log],
  });
  child.unref();
  for (let waited = 0; waited < 30000; waited += 50) {
    if (readInfo(infoFile)) return;
    if (child.exitCode !== null) break;
    await sleep(50);
  }
  process.stderr.write(`the stand-in did not start; its log (${logFile}):\n${fs.readFileSync(logFile, 'utf8')}\n`);
  process.exit(1);
}

async function stop(infoFile) {
  const info = readInfo(infoFile);
  if (!info) return;
  try {
    await fetch(info.control + '/control/shutdown', { method: 'POST' });
  } catch {
    // Already gone or not answering: fall through to the signal.
  }
  // The stand-in removes its info file as its last step before exiting.
  for (let waited = 0; waited < 10000 && fs.existsSync(infoFile); waited += 20) await sleep(20);
  if (fs.existsSync(infoFile) && alive(info.pid)) process.kill(info.pid, 'SIGKILL');
  fs.rmSync(infoFile, { force: true });
}

const [command, infoFile, logFile] = process.argv.slice(2);
if (command === 'start' && infoFile && logFile) start(infoFile, logFile);
else if (command === 'stop' && infoFile) stop(infoFile);
else {
  process.stderr.write('usage: fixture.js start INFO_FILE LOG_FILE | stop INFO_FILE\n');
  process.exit(2);
}
