#!/usr/bin/env node
'use strict';
// Runs the stand-in until it is told to stop (POST /control/shutdown, SIGTERM or SIGINT).
// --info FILE writes {"url", "control", "pid"} once both listeners are up.

const fs = require('node:fs');
const path = require('node:path');
const { startStandIn } = require('./server');

function parseArgs(argv) {
  const options = { port: 0, controlPort: 0, info: null };
  for (let i = 0; i < argv.length; i += 1) {
    const value = argv[i + 1];
    if (argv[i] === '--port') options.port = Number(value);
    else if (argv[i] === '--control-port') options.controlPort = Number(value);
    else if (argv[i] === '--info') options.info = value;
    else throw new Error(`unknown argument ${argv[i]}`);
    i += 1;
  }
  return options;
}

async function main() {
  const options = parseArgs(process.argv.slice(2));
  const standIn = await startStandIn(options);
  const info = { url: standIn.url, control: standIn.control, pid: process.pid };
  if (options.info) {
    const temporary = options.info + '.tmp';
    fs.mkdirSync(path.dirname(path.resolve(options.info)), { recursive: true });
    fs.writeFileSync(temporary, JSON.stringify(info) + '\n');
    fs.renameSync(temporary, options.info);
  }
  process.stdout.write(JSON.stringify(info) + '\n');
  let stopping = false;
  const stop = async () => {
    if (stopping) return;
    stopping = true;
    await standIn.close();
    if (options.info) fs.rmSync(options.info, { force: true });
    process.exit(0);
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
  standIn.whenClosed.then(stop);
}

main().catch((error) => {
  process.stderr.write(`stand-in failed to start: ${error.stack || error}\n`);
  process.exit(1);
});
