'use strict';
// The companion simulator of one account: a machine daemon and agent sessions on real temporary
// folders. It holds the plain data keys (the server never does), seals every document and record it
// writes, and answers the sealed remote calls that the server relays to it.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const c = require('./crypto');
const tools = require('./tools');
const { newId, now } = require('./state');

const CLI_VERSION = '0.10.0';

function assistantLine(content, extra = {}) {
  return {
    role: 'agent',
    content: {
      type: 'output',
      data: {
        type: 'assistant',
        uuid: newId(),
        parentUuid: null,
        message: { role: 'assistant', model: 'claude-standin', content },
        ...extra,
      },
    },
  };
}

// The fields every new session or machine record starts with.
function newRecordHead(id, active, time) {
  return { id, seq: 1, createdAt: time, updatedAt: time, active, activeAt: time };
}

// Builds a raw agent record from the short forms that tests script.
function agentRecord(spec) {
  if (spec.record !== undefined) return spec.record;
  if (typeof spec.text === 'string') return assistantLine([{ type: 'text', text: spec.text }]);
  if (spec.toolCall) {
    const { id = 'toolu_' + newId().replace(/-/g, ''), name, input = {} } = spec.toolCall;
    return assistantLine([{ type: 'tool_use', id, name, input }]);
  }
  if (spec.toolResult) {
    const { id, content = '', isError = false } = spec.toolResult;
    return {
      role: 'agent',
      content: {
        type: 'output',
        data: {
          type: 'user',
          uuid: newId(),
          parentUuid: null,
          message: { role: 'user', content: [{ type: 'tool_result', tool_use_id: id, content, is_error: isError }] },
        },
      },
    };
  }
  if (spec.event) return { role: 'agent', content: { type: 'event', id: newId(), data: spec.event } };
  throw new Error('unknown agent record form');
}


// Writes `files` (relative path -> text, or {base64}) inside `root`, making folders as needed.
function writeFiles(root, files) {
  for (const [name, content] of Object.entries(files)) {
    const file = tools.resolveInside(root, name);
    if (!file) throw new Error('file is outside the session folder');
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, typeof content === 'string' ? content : Buffer.from(String(content?.base64 ?? ''), 'base64'));
  }
}

class Companion {
  constructor(account, baseDir) {
    this.account = account;
    this.secret = null;
    this.contentPublicKey = null;
    this.root = fs.realpathSync(fs.mkdtempSync(path.join(baseDir || os.tmpdir(), 'tandry-companion-')));
    this.machines = new Map(); // id -> {dataKey, enc, root}
    this.sessions = new Map(); // id -> {dataKey, enc, root, machineId, script, received, aborts}
    this.overrides = [];
    this.rpcLog = [];
  }

  setKeys({ secret, contentPublicKey }) {
    if (secret) {
      if (secret.length !== 32) throw new Error('the account secret must be 32 bytes');
      this.secret = secret;
      this.contentPublicKey = c.contentKeyPair(secret).publicKey;
    } else if (contentPublicKey) {
      if (contentPublicKey.length !== 32) throw new Error('the content public key must be 32 bytes');
      this.contentPublicKey = contentPublicKey;
    }
  }

  // A fresh data key wrapped to the account's content key, or none (legacy secretbox) when asked.
  newDataKey(legacy) {
    if (legacy) {
      if (!this.secret) throw new Error('a legacy record needs the account secret');
      return { dataKey: null, wrapped: undefined };
    }
    if (!this.contentPublicKey) throw new Error('the companion has neither the account secret nor the content key');
    const dataKey = c.randomBytes(32);
    return { dataKey, wrapped: c.toBase64(c.wrapDataKey(dataKey, this.contentPublicKey)) };
  }

  createMachine({ id = newId(), metadata = {}, daemonState = {}, legacy = false, active = true } = {}) {
    if (this.machines.has(id) || this.account.machines.has(id)) throw new Error('machine exists');
    const { dataKey, wrapped } = this.newDataKey(legacy);
    const enc = c.encryptorFor(dataKey, this.secret);
    const root = path.join(this.root, 'machine-' + (this.machines.size + 1));
    fs.mkdirSync(root);
    const time = now();
    const fullMetadata = {
      host: 'standin-host',
      platform: 'linux',
      homeDir: root,
      tandryCliVersion: CLI_VERSION,
      tandryHomeDir: path.join(root, '.tandry'),
      tandryLibDir: path.join(root, '.tandry', 'lib'),
      username: 'tester',
      arch: 'x64',
      daemonLastKnownStatus: 'running',
      daemonLastKnownPid: process.pid,
      ...metadata,
    };
    const fullDaemonState = {
      status: 'running',
      pid: process.pid,
      httpPort: 0,
      startTime: time,
      startedWithCliVersion: CLI_VERSION,
      ...daemonState,
    };
    const record = {
      ...newRecordHead(id, active, time),
      metadata: enc.seal(fullMetadata),
      metadataVersion: 1,
      daemonState: enc.seal(fullDaemonState),
      daemonStateVersion: 1,
      ...(wrapped ? { dataEncryptionKey: wrapped } : {}),
    };
    this.account.machines.set(id, record);
    this.machines.set(id, { dataKey, enc, root });
    this.account.publish({
      t: 'update-machine',
      machineId: id,
      metadata: { version: 1, value: record.metadata },
      daemonState: { version: 1, value: record.daemonState },
      active,
      activeAt: time,
    });
    return { id, root, dataKey: dataKey ? c.toBase64(dataKey) : null };
  }

  defaultMachine() {
    if (this.machines.size === 0) this.createMachine();
    return this.machines.keys().next().value;
  }

  async createSession({
    id = newId(),
    machineId,
    folder,
    metadata = {},
    agentState = null,
    legacy = false,
    git = false,
    files = {},
    active = true,
  } = {}) {
    if (this.account.sessions.has(id)) throw new Error('session exists');
    const owner = machineId ?? this.defaultMachine();
    const machine = this.machines.get(owner);
    if (!machine) throw new Error('unknown machine');
    const root = tools.resolveInside(machine.root, folder || 'project-' + (this.sessions.size + 1));
    if (!root) throw new Error('folder is outside the machine');
    fs.mkdirSync(root, { recursive: true });
    writeFiles(root, files);
    if (git) await tools.gitInit(root);
    return this.registerSession({ id, machineId: owner, root, metadata, agentState, legacy, active });
  }

  registerSession({ id, machineId, root, metadata, agentState, legacy, active }) {
    const { dataKey, wrapped } = this.newDataKey(legacy);
    const enc = c.encryptorFor(dataKey, this.secret);
    const time = now();
    const fullMetadata = {
      path: root,
      host: 'standin-host',
      version: CLI_VERSION,
      os: 'linux',
      machineId,
      homeDir: this.machines.get(machineId).root,
      ...metadata,
    };
    const record = {
      ...newRecordHead(id, active, time),
      thinking: false,
      thinkingAt: 0,
      metadata: enc.seal(fullMetadata),
      metadataVersion: 1,
      agentState: agentState ? enc.seal(agentState) : null,
      agentStateVersion: agentState ? 1 : 0,
      ...(wrapped ? { dataEncryptionKey: wrapped } : {}),
      messages: [],
      messageSeq: 0,
    };
    this.account.sessions.set(id, record);
    this.sessions.set(id, {
      dataKey,
      enc,
      root,
      machineId,
      metadata: fullMetadata,
      agentState: agentState || {},
      script: [],
      received: [],
      aborts: [],
    });
    this.account.publish({ t: 'new-session', id, createdAt: time, updatedAt: time });
    return { id, machineId, path: root, dataKey: dataKey ? c.toBase64(dataKey) : null };
  }

  session(id) {
    const local = this.sessions.get(id);
    const stored = this.account.sessions.get(id);
    if (!local || !stored) throw new Error('unknown session');
    return { local, stored };
  }

  appendAgentRecords(sessionId, specs) {
    const { local, stored } = this.session(sessionId);
    return specs.map((spec) => {
      const ciphertext = typeof spec.ciphertext === 'string' ? spec.ciphertext : local.enc.seal(agentRecord(spec));
      return this.account.appendMessage(stored, ciphertext, null);
    });
  }

  // Seals one session document (agentState or metadata), raises its version and publishes it.
  writeSessionDocument(sessionId, field, value) {
    const { local, stored } = this.session(sessionId);
    local[field] = value;
    stored[field] = local.enc.seal(value);
    stored[field + 'Version'] += 1;
    stored.updatedAt = now();
    const version = stored[field + 'Version'];
    this.account.publish({ t: 'update-session', id: sessionId, [field]: { version, value: stored[field] } });
    return version;
  }

  setAgentState(sessionId, agentState) {
    return this.writeSessionDocument(sessionId, 'agentState', agentState);
  }

  requestPermission(sessionId, { id, tool, arguments: args = {} }) {
    const { local } = this.session(sessionId);
    const state = structuredClone(local.agentState || {});
    state.requests = { ...(state.requests || {}), [id]: { tool, arguments: args, createdAt: now() } };
    return this.setAgentState(sessionId, state);
  }

  // Changes the session's folder as the agent would: writes files (text, or {base64}), removes some, then
  // runs git steps given as argument arrays (no shell).
  async changeFiles(sessionId, { files = {}, remove = [], git = [] } = {}) {
    const { root } = this.session(sessionId).local;
    writeFiles(root, files);
    for (const name of remove) {
      const file = tools.resolveInside(root, name);
      if (!file) throw new Error('file is outside the session folder');
      fs.rmSync(file, { force: true });
    }
    for (const args of git) {
      if (!Array.isArray(args) || args.some((arg) => typeof arg !== 'string')) throw new Error('git steps are argument arrays');
      const result = await tools.run('git', args, { cwd: root });
      if (result.exitCode !== 0) throw new Error(`git ${args[0]} failed: ${result.stderr}`);
    }
    return { ok: true };
  }

  updateMetadata(sessionId, patch) {
    return this.writeSessionDocument(sessionId, 'metadata', { ...this.session(sessionId).local.metadata, ...patch });
  }

  // A user message reached the session: open it, keep it, and play the next scripted reply.
  onUserMessage(sessionId, message) {
    const local = this.sessions.get(sessionId);
    if (!local) return;
    local.received.push({ id: message.id, localId: message.localId, record: local.enc.open(message.content.c) });
    const reply = local.script.shift();
    if (reply) setImmediate(() => this.playReply(sessionId, reply));
  }

  // The agent thinks, answers, and goes idle again, as the activity events tell the client.
  playReply(sessionId, records) {
    const stored = this.account.sessions.get(sessionId);
    if (!stored) return;
    const activity = (thinking) => {
      stored.thinking = thinking;
      stored.thinkingAt = now();
      this.account.publishEphemeral({ type: 'activity', id: sessionId, active: true, activeAt: now(), thinking });
    };
    activity(true);
    this.appendAgentRecords(sessionId, records);
    activity(false);
  }

  addOverride({ method = '*', target, behaviour, result, error, times = 1 }) {
    if (!['refuse', 'answer', 'garble', 'hang'].includes(behaviour)) throw new Error('unknown behaviour');
    this.overrides.push({ method, target, behaviour, result, error, remaining: times });
  }

  takeOverride(target, method) {
    const index = this.overrides.findIndex(
      (o) => (o.method === '*' || o.method === method) && (o.target === undefined || o.target === target),
    );
    if (index < 0) return null;
    const override = this.overrides[index];
    if (override.remaining !== null) {
      override.remaining -= 1;
      if (override.remaining <= 0) this.overrides.splice(index, 1);
    }
    return override;
  }

  // Answers one relayed call: {ok, result?} with the result sealed under the target's key, or null to
  // leave the call unanswered.
  async handleRpc(fullMethod, sealedParams) {
    const split = typeof fullMethod === 'string' ? fullMethod.lastIndexOf(':') : -1;
    if (split <= 0) return { ok: false, error: 'Invalid method' };
    const target = fullMethod.slice(0, split);
    const method = fullMethod.slice(split + 1);
    const owner = this.sessions.get(target) || this.machines.get(target);
    if (!owner) return { ok: false, error: 'RPC method not available' };
    const params = typeof sealedParams === 'string' ? owner.enc.open(sealedParams) : null;
    this.rpcLog.push({ target, method, params, at: now() });
    if (params === null || typeof params !== 'object') return { ok: false, error: 'Invalid parameters' };

    const override = this.takeOverride(target, method);
    if (override) {
      if (override.behaviour === 'refuse') return { ok: false, error: override.error || 'Refused' };
      if (override.behaviour === 'hang') return null;
      if (override.behaviour === 'garble') return { ok: true, result: c.toBase64(c.randomBytes(48)) };
      return { ok: true, result: owner.enc.seal(override.result ?? null) };
    }
    const handler = this.sessions.has(target) ? this.sessionMethod(method) : this.machineMethod(method);
    if (!handler) return { ok: false, error: `Unknown method ${method}` };
    try {
      const result = await handler.call(this, target, params);
      return { ok: true, result: owner.enc.seal(result ?? null) };
    } catch (error) {
      return { ok: false, error: error.message };
    }
  }

  sessionMethod(method) {
    return {
      abort: this.rpcAbort,
      permission: this.rpcPermission,
      killSession: this.rpcKillSession,
      bash: (id, params) => tools.bash(this.sessions.get(id).root, params),
      readFile: (id, params) => tools.readFile(this.sessions.get(id).root, params),
      writeFile: (id, params) => tools.writeFile(this.sessions.get(id).root, params),
      ripgrep: (id, params) => tools.ripgrep(this.sessions.get(id).root, params),
      listDirectory: (id, params) => tools.listDirectory(this.sessions.get(id).root, params),
    }[method];
  }

  machineMethod(method) {
    return {
      bash: (id, params) => tools.bash(this.machines.get(id).root, params),
      readFile: (id, params) => tools.readFile(this.machines.get(id).root, params),
      ripgrep: (id, params) => tools.ripgrep(this.machines.get(id).root, params),
      listDirectory: (id, params) => tools.listDirectory(this.machines.get(id).root, params),
      'spawn-tandry-session': this.rpcSpawn,
      'stop-daemon': this.rpcStopDaemon,
    }[method];
  }

  rpcAbort(sessionId, params) {
    this.sessions.get(sessionId).aborts.push(params.reason ?? null);
    const stored = this.account.sessions.get(sessionId);
    stored.thinking = false;
    this.account.publishEphemeral({ type: 'activity', id: sessionId, active: true, activeAt: now(), thinking: false });
    return {};
  }

  rpcPermission(sessionId, params) {
    const { local } = this.session(sessionId);
    const state = structuredClone(local.agentState || {});
    const pending = (state.requests || {})[params.id];
    if (!pending) return {};
    delete state.requests[params.id];
    const completed = { ...pending, completedAt: now(), status: params.approved ? 'approved' : 'denied' };
    if (params.mode !== undefined) completed.mode = params.mode;
    if (params.allowTools !== undefined) completed.allowedTools = params.allowTools;
    if (params.decision !== undefined) completed.decision = params.decision;
    if (params.answers !== undefined) completed.answers = params.answers;
    state.completedRequests = { ...(state.completedRequests || {}), [params.id]: completed };
    this.setAgentState(sessionId, state);
    return {};
  }

  rpcKillSession(sessionId) {
    const stored = this.account.sessions.get(sessionId);
    stored.active = false;
    stored.activeAt = now();
    this.account.publish({ t: 'update-session', id: sessionId, active: false, activeAt: stored.activeAt });
    return { success: true, message: 'Session killed' };
  }

  async rpcSpawn(machineId, params) {
    const machine = this.machines.get(machineId);
    if (params.type !== 'spawn-in-directory' || typeof params.directory !== 'string' || params.directory === '') {
      return { type: 'error', errorMessage: 'Invalid spawn request' };
    }
    // The daemon takes an agent or a token only when one is named: an empty one is a caller's mistake.
    for (const field of ['agent', 'token']) {
      if (field in params && (typeof params[field] !== 'string' || params[field] === '')) {
        return { type: 'error', errorMessage: `Invalid spawn request: empty ${field}` };
      }
    }
    const directory = tools.resolveInside(machine.root, params.directory);
    if (!directory) return { type: 'error', errorMessage: `Directory is outside the machine's workspace: ${params.directory}` };
    if (!fs.existsSync(directory)) {
      if (params.approvedNewDirectoryCreation !== true) {
        return { type: 'requestToApproveDirectoryCreation', directory: params.directory };
      }
      fs.mkdirSync(directory, { recursive: true });
    }
    const metadata = params.agent && params.agent !== 'claude' ? { flavor: params.agent } : {};
    const session = this.registerSession({
      id: newId(),
      machineId,
      root: directory,
      metadata,
      agentState: null,
      legacy: false,
      active: true,
    });
    return { type: 'success', sessionId: session.id };
  }

  rpcStopDaemon(machineId) {
    const { enc } = this.machines.get(machineId);
    const stored = this.account.machines.get(machineId);
    const metadata = enc.open(stored.metadata) || {};
    const daemonState = enc.open(stored.daemonState) || {};
    const time = now();
    stored.metadata = enc.seal({ ...metadata, daemonLastKnownStatus: 'shutting-down', shutdownRequestedAt: time, shutdownSource: 'sunvel-app' });
    stored.metadataVersion += 1;
    stored.daemonState = enc.seal({ ...daemonState, status: 'shutting-down', shutdownRequestedAt: time });
    stored.daemonStateVersion += 1;
    stored.active = false;
    stored.activeAt = time;
    stored.updatedAt = time;
    this.account.publish({
      t: 'update-machine',
      machineId,
      metadata: { version: stored.metadataVersion, value: stored.metadata },
      daemonState: { version: stored.daemonStateVersion, value: stored.daemonState },
      active: false,
      activeAt: time,
    });
    return { message: 'Daemon stop request acknowledged, starting shutdown sequence...' };
  }

  // What the companion saw, opened, for tests to compare with what the client sent.
  snapshot() {
    const open = (enc, text) => (typeof text === 'string' ? enc.open(text) : null);
    return {
      root: this.root,
      hasSecret: this.secret !== null,
      contentPublicKey: this.contentPublicKey ? c.toBase64(this.contentPublicKey) : null,
      machines: [...this.machines.entries()].map(([id, m]) => {
        const stored = this.account.machines.get(id);
        return {
          id,
          root: m.root,
          metadata: open(m.enc, stored.metadata),
          metadataVersion: stored.metadataVersion,
          daemonState: open(m.enc, stored.daemonState),
        };
      }),
      sessions: [...this.sessions.entries()].map(([id, s]) => ({
        id,
        machineId: s.machineId,
        path: s.root,
        metadata: s.metadata,
        agentState: s.agentState,
        received: s.received,
        aborts: s.aborts,
        pendingScript: s.script.length,
      })),
      rpcLog: this.rpcLog,
    };
  }

  dispose() {
    fs.rmSync(this.root, { recursive: true, force: true });
  }
}

module.exports = { Companion, agentRecord };
