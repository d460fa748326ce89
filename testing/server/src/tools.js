'use strict';
// What the simulated companion runs on "the user's computer": commands, file reads, searches and
// listings, each confined to one temporary folder. Programs are started with spawn and argument
// arrays (no shell); only the bash call hands its text to a shell, because running the user's command is its job.

const fs = require('node:fs');
const path = require('node:path');
const { spawn } = require('node:child_process');

const MAX_OUTPUT = 8 * 1024 * 1024;

// A path that starts with "~" means the user's home, as a shell on the user's computer reads it.
function expandHome(given, home) {
  if (given === '~') return home;
  if (typeof given === 'string' && given.startsWith('~/')) return path.join(home, given.slice(2));
  return given;
}

// The absolute path of `given` (relative to `root` unless absolute, "~" being `home`) when it lies inside root,
// else null.
function resolveInside(root, given, home = root) {
  const expanded = expandHome(given, home);
  const candidate = path.resolve(root, typeof expanded === 'string' && expanded !== '' ? expanded : '.');
  // Resolve links in the part that exists; the missing rest cannot hold links.
  const rest = [];
  let existing = candidate;
  let real;
  for (;;) {
    try {
      real = fs.realpathSync(existing);
      break;
    } catch {
      if (path.dirname(existing) === existing) return null;
      rest.unshift(path.basename(existing));
      existing = path.dirname(existing);
    }
  }
  real = path.join(real, ...rest);
  return real === root || real.startsWith(root + path.sep) ? real : null;
}

// Runs a program without a shell; standard input is closed so that tools reading it (rg) do not wait.
function run(file, args, { cwd, timeout = 30000 } = {}) {
  return new Promise((resolve) => {
    const child = spawn(file, args, {
      cwd,
      stdio: ['ignore', 'pipe', 'pipe'],
      env: { PATH: process.env.PATH || '/usr/bin:/bin', HOME: cwd, LANG: 'C.UTF-8', GIT_CONFIG_NOSYSTEM: '1' },
    });
    const out = [];
    const err = [];
    let size = 0;
    const collect = (into) => (chunk) => {
      size += chunk.length;
      if (size > MAX_OUTPUT) child.kill('SIGKILL');
      else into.push(chunk);
    };
    child.stdout.on('data', collect(out));
    child.stderr.on('data', collect(err));
    const timer = setTimeout(() => child.kill('SIGKILL'), timeout);
    const finish = (exitCode, spawnError) => {
      clearTimeout(timer);
      resolve({ exitCode, stdout: Buffer.concat(out).toString('utf8'), stderr: Buffer.concat(err).toString('utf8'), spawnError });
    };
    child.once('error', (error) => finish(-1, error.code === 'ENOENT'));
    child.once('close', (code) => finish(code === null ? -1 : code, false));
  });
}

async function bash(root, { command, cwd, timeout }) {
  if (typeof command !== 'string') return { success: false, stdout: '', stderr: 'Missing command', exitCode: -1 };
  const dir = resolveInside(root, cwd);
  if (!dir) return { success: false, stdout: '', stderr: 'Folder is outside the workspace', exitCode: -1 };
  const limit = Number.isFinite(timeout) && timeout > 0 ? Math.min(timeout, 120000) : 30000;
  const result = await run('/bin/bash', ['-c', command], { cwd: dir, timeout: limit });
  return { success: result.exitCode === 0, stdout: result.stdout, stderr: result.stderr, exitCode: result.exitCode };
}

function readFile(root, { path: given }) {
  const file = resolveInside(root, given);
  if (!file) return { success: false, error: 'File is outside the workspace' };
  try {
    return { success: true, content: fs.readFileSync(file).toString('base64') };
  } catch (error) {
    return { success: false, error: error.code === 'ENOENT' ? 'File not found' : error.message };
  }
}

function writeFile(root, { path: given, content }) {
  const file = resolveInside(root, given);
  if (!file) return { success: false, error: 'File is outside the workspace' };
  if (typeof content !== 'string') return { success: false, error: 'Missing content' };
  try {
    fs.writeFileSync(file, Buffer.from(content, 'base64'));
    return { success: true };
  } catch (error) {
    return { success: false, error: error.message };
  }
}

function listDirectory(root, { path: given }) {
  const dir = resolveInside(root, given);
  if (!dir) return { success: false, error: 'Folder is outside the workspace' };
  try {
    const entries = fs
      .readdirSync(dir, { withFileTypes: true })
      .map((entry) => {
        const type = entry.isDirectory() ? 'directory' : entry.isFile() ? 'file' : 'other';
        const stat = fs.lstatSync(path.join(dir, entry.name));
        return { name: entry.name, type, size: stat.size, modified: stat.mtimeMs };
      })
      .sort((a, b) => (a.type === b.type ? a.name.localeCompare(b.name) : a.type === 'directory' ? -1 : 1));
    return { success: true, entries };
  } catch (error) {
    return { success: false, error: error.code === 'ENOENT' ? 'Directory not found' : error.message };
  }
}

// ripgrep with the caller's arguments, refusing options that run programs or paths that leave the folder.
async function ripgrep(root, { args, cwd }) {
  if (!Array.isArray(args) || args.some((arg) => typeof arg !== 'string')) return { success: false, error: 'Invalid arguments' };
  const dir = resolveInside(root, cwd);
  if (!dir) return { success: false, error: 'Folder is outside the workspace' };
  for (const arg of args) {
    if (/^--pre(-glob)?(=|$)/.test(arg) || /^--(ignore-file|file)(=|$)/.test(arg) || arg === '-f') {
      return { success: false, error: `Option not allowed: ${arg}` };
    }
    if (!arg.startsWith('-') && (path.isAbsolute(arg) || arg.split(/[\\/]/).includes('..')) && !resolveInside(dir, arg)) {
      return { success: false, error: 'Path is outside the workspace' };
    }
  }
  const result = await run('rg', args, { cwd: dir });
  if (result.spawnError) return { success: false, error: 'ripgrep is not installed' };
  // Exit code 1 means "no match", which is a successful search.
  if (result.exitCode === 0 || result.exitCode === 1) return { success: true, stdout: result.stdout };
  return { success: false, error: result.stderr || 'ripgrep failed' };
}

async function gitInit(folder) {
  const steps = [
    ['init', '-q', '-b', 'main'],
    ['config', 'user.email', 'standin@example.invalid'],
    ['config', 'user.name', 'Stand-in'],
    ['add', '-A'],
    ['commit', '-q', '-m', 'Initial commit'],
  ];
  for (const args of steps) {
    const result = await run('git', args, { cwd: folder });
    if (result.exitCode !== 0) throw new Error(`git ${args[0]} failed: ${result.stderr}`);
  }
}

module.exports = { expandHome, resolveInside, run, bash, readFile, writeFile, listDirectory, ripgrep, gitInit };
