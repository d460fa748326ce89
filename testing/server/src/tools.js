'use strict';
// What the simulated companion runs on "the user's computer": commands, file reads, searches and
// listings, each confined to one temporary folder. Programs are started with execFile and argument
// arrays; only the bash call hands its text to a shell, because running the user's command is its job.

const fs = require('node:fs');
const path = require('node:path');
const { execFile } = require('node:child_process');

const MAX_OUTPUT = 8 * 1024 * 1024;

// The absolute path of `given` (relative to `root` unless absolute) when it lies inside root, else null.
function resolveInside(root, given) {
  const candidate = path.resolve(root, typeof given === 'string' && given !== '' ? given : '.');
  let real;
  try {
    real = fs.realpathSync(candidate);
  } catch {
    try {
      real = path.join(fs.realpathSync(path.dirname(candidate)), path.basename(candidate));
    } catch {
      return null;
    }
  }
  return real === root || real.startsWith(root + path.sep) ? real : null;
}

function run(file, args, { cwd, timeout = 30000, input } = {}) {
  return new Promise((resolve) => {
    const child = execFile(
      file,
      args,
      {
        cwd,
        timeout,
        maxBuffer: MAX_OUTPUT,
        env: { PATH: process.env.PATH || '/usr/bin:/bin', HOME: cwd, LANG: 'C.UTF-8', GIT_CONFIG_NOSYSTEM: '1' },
      },
      (error, stdout, stderr) => {
        let exitCode = 0;
        if (error) exitCode = typeof error.code === 'number' ? error.code : -1;
        resolve({ exitCode, stdout: String(stdout), stderr: String(stderr), spawnError: error && error.code === 'ENOENT' });
      },
    );
    if (input !== undefined) child.stdin.end(input);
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

module.exports = { resolveInside, run, bash, readFile, writeFile, listDirectory, ripgrep, gitInit };
