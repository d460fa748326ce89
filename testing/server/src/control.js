'use strict';
// The loopback control API through which tests set up accounts, play the companion and inject faults.

const nacl = require('tweetnacl');
const c = require('./crypto');
const { Router, HttpError, requireText, requireBase64: decode } = require('./http-util');
const { sessionView, machineView } = require('./state');
const { addAgentControlRoutes } = require('./agent-relay');

// Companion-side failures (unknown session, bad folder) are the test's mistake: answer 400 with the reason.
async function asBadRequest(action) {
  try {
    return await action();
  } catch (error) {
    if (error instanceof HttpError) throw error;
    throw new HttpError(400, error.message);
  }
}

function buildControlRouter({ store, companions, realtime, onShutdown }) {
  const router = new Router();
  const terminals = new Map(); // terminal public key (standard base64) -> key pair of the simulated terminal

  const accountOf = (params) => {
    const account = store.accounts.get(params.id);
    if (!account) throw new HttpError(404, 'Account not found');
    return account;
  };
  const companionOf = (params) => companions.get(accountOf(params));
  addAgentControlRoutes(router, accountOf);
  require('./agent-gateways').addGatewayControlRoutes(router);

  router.add('GET', '/control/health', () => ({ ok: true }));
  router.add('POST', '/control/shutdown', () => {
    setImmediate(onShutdown);
    return { ok: true };
  });

  router.add('POST', '/control/accounts', ({ body }) => {
    const secret = body.secret ? decode(body.secret, 'secret', 32) : c.randomBytes(32);
    const signing = c.signingKeyPair(secret);
    const account = store.accountForPublicKey(c.toBase64(signing.publicKey));
    const companion = companions.get(account);
    const contentPublicKey = c.contentKeyPair(secret).publicKey;
    if (body.companionKnows === 'contentKey') companion.setKeys({ contentPublicKey });
    else if (body.companionKnows !== 'nothing') companion.setKeys({ secret });
    return {
      accountId: account.id,
      token: store.issueToken(account),
      secret: c.toBase64Url(secret),
      publicKey: c.toBase64(signing.publicKey),
      contentPublicKey: c.toBase64(contentPublicKey),
    };
  });

  router.add('POST', '/control/accounts/:id/token', ({ params }) => ({ token: store.issueToken(accountOf(params)) }));

  router.add('POST', '/control/accounts/:id/companion-keys', ({ params, body }) => {
    const companion = companionOf(params);
    if (body.secret) companion.setKeys({ secret: decode(body.secret, 'secret', 32) });
    else companion.setKeys({ contentPublicKey: decode(body.contentPublicKey, 'contentPublicKey', 32) });
    return { contentPublicKey: c.toBase64(companion.contentPublicKey) };
  });

  router.add('GET', '/control/accounts/:id/state', async ({ params }) => {
    const account = accountOf(params);
    const sessions = [...account.sessions.values()].map((s) => ({ ...sessionView(s), messages: s.messages }));
    return {
      accountId: account.id,
      seq: account.seq,
      settings: account.settings,
      profile: account.accountProfile(),
      connectedServices: Object.fromEntries(account.connectedServices),
      sessions,
      machines: [...account.machines.values()].map(machineView),
      artifacts: [...account.artifacts.values()],
      kv: Object.fromEntries(account.kv),
      feed: account.feed,
      relationships: Object.fromEntries(account.relationships),
      updates: account.updatesSent,
      connections: await realtime.connectionCount(account.id),
      acksPaused: account.acksPaused,
      pausedAcks: account.pausedAcks.length,
      heldAcks: account.pausedAcks.map((held) => held.what),
      companion: companions.get(account).snapshot(),
    };
  });

  router.add('PUT', '/control/accounts/:id/profile', ({ params, body }) => {
    const account = accountOf(params);
    for (const field of ['firstName', 'lastName', 'username', 'bio', 'avatar', 'github']) {
      if (body[field] !== undefined) account.profile[field] = body[field];
    }
    account.profile.timestamp = Date.now();
    const update = { t: 'update-account', id: account.id };
    for (const field of ['firstName', 'lastName', 'avatar', 'github']) update[field] = account.profile[field];
    account.publish(update);
    return account.accountProfile();
  });

  router.add('POST', '/control/accounts/:id/feed', ({ params, body }) =>
    accountOf(params).addFeedItem(body.body, body.repeatKey ?? null),
  );

  router.add('POST', '/control/accounts/:id/machines', ({ params, body }) =>
    asBadRequest(() => companionOf(params).createMachine(body)),
  );

  router.add('POST', '/control/accounts/:id/sessions', ({ params, body }) =>
    asBadRequest(() => companionOf(params).createSession(body)),
  );

  router.add('POST', '/control/accounts/:id/sessions/:sid/messages', ({ params, body }) =>
    asBadRequest(() => {
      if (!Array.isArray(body.records)) throw new HttpError(400, 'Missing records');
      return { messages: companionOf(params).appendAgentRecords(params.sid, body.records) };
    }),
  );

  router.add('POST', '/control/accounts/:id/sessions/:sid/files', ({ params, body }) =>
    asBadRequest(() => companionOf(params).changeFiles(params.sid, body)),
  );

  router.add('POST', '/control/accounts/:id/sessions/:sid/script', ({ params, body }) =>
    asBadRequest(() => {
      if (!Array.isArray(body.replies) || !body.replies.every(Array.isArray)) throw new HttpError(400, 'Missing replies');
      const { local } = companionOf(params).session(params.sid);
      local.script.push(...body.replies);
      return { pending: local.script.length };
    }),
  );

  router.add('PUT', '/control/accounts/:id/sessions/:sid/agent-state', ({ params, body }) =>
    asBadRequest(() => ({ version: companionOf(params).setAgentState(params.sid, body.agentState ?? {}) })),
  );

  router.add('POST', '/control/accounts/:id/sessions/:sid/permission-requests', ({ params, body }) =>
    asBadRequest(() => ({ version: companionOf(params).requestPermission(params.sid, body) })),
  );

  router.add('PATCH', '/control/accounts/:id/sessions/:sid/metadata', ({ params, body }) =>
    asBadRequest(() => ({ version: companionOf(params).updateMetadata(params.sid, body.metadata || {}) })),
  );

  router.add('POST', '/control/accounts/:id/updates', ({ params, body }) => {
    if (!body.body || typeof body.body !== 'object') throw new HttpError(400, 'Missing body');
    return accountOf(params).publish(body.body);
  });

  router.add('POST', '/control/accounts/:id/ephemeral', ({ params, body }) => {
    if (body.payload === undefined) throw new HttpError(400, 'Missing payload');
    accountOf(params).publishEphemeral(body.payload);
    return { ok: true };
  });

  router.add('POST', '/control/accounts/:id/rpc-behaviour', ({ params, body }) =>
    asBadRequest(() => {
      companionOf(params).addOverride({ ...body, times: body.times === undefined ? 1 : body.times });
      return { pending: companionOf(params).overrides.length };
    }),
  );

  router.add('DELETE', '/control/accounts/:id/rpc-behaviour', ({ params }) => {
    companionOf(params).overrides.length = 0;
    return { pending: 0 };
  });

  router.add('POST', '/control/accounts/:id/drop', async ({ params, body }) => ({
    dropped: await realtime.drop(accountOf(params).id, body),
  }));

  router.add('POST', '/control/accounts/:id/refuse-handshakes', ({ params, body }) => {
    const account = accountOf(params);
    account.refuseHandshakes = Number.isInteger(body.count) ? body.count : 1;
    return { refuseHandshakes: account.refuseHandshakes };
  });

  router.add('POST', '/control/accounts/:id/acks', ({ params, body }) => {
    const account = accountOf(params);
    account.setAcksPaused(body.paused === true);
    return { paused: account.acksPaused };
  });

  router.add('PUT', '/control/accounts/:id/rest-holds', ({ params, body }) => {
    const prefixes = body.prefixes;
    if (!Array.isArray(prefixes) || prefixes.some((prefix) => typeof prefix !== 'string' || !prefix.startsWith('/'))) {
      throw new HttpError(400, 'prefixes must be paths');
    }
    accountOf(params).setRestHolds(prefixes);
    return { prefixes };
  });

  router.add('GET', '/control/accounts/:id/rest-holds', ({ params }) => {
    const account = accountOf(params);
    return {
      prefixes: account.restHolds,
      held: account.heldRest.map(({ method, path, closedByClient, released }) => ({ method, path, closedByClient, released })),
    };
  });

  router.add('GET', '/control/accounts/:id/connections', async ({ params }) => ({
    count: await realtime.connectionCount(accountOf(params).id),
  }));

  // A simulated terminal asks to be connected; the test approves it with the client, then reads
  // what the answer opened to.
  router.add('POST', '/control/terminal-requests', ({ body }) => {
    const pair = nacl.box.keyPair();
    const publicKey = c.toBase64(pair.publicKey);
    terminals.set(publicKey, pair);
    store.terminalLinks.set(publicKey, { authorized: false, supportsV2: body.supportsV2 !== false });
    return { publicKey, link: 'tandry://terminal?' + c.toBase64Url(pair.publicKey) };
  });

  router.add('GET', '/control/terminal-requests', ({ query }) => {
    const publicKey = c.toBase64(decode(query.get('publicKey'), 'publicKey', 32));
    const link = store.terminalLinks.get(publicKey);
    if (!link) throw new HttpError(404, 'Request not found');
    const status = link.authorized ? 'authorized' : 'pending';
    const result = { status, supportsV2: link.supportsV2, accountId: link.accountId ?? null };
    const pair = terminals.get(publicKey);
    if (link.response && pair) {
      let opened = null;
      try {
        opened = c.openBox(c.fromBase64(link.response), pair.secretKey);
      } catch {
        opened = null;
      }
      result.opened = opened ? c.toBase64(opened) : null;
      if (opened && opened.length === 33 && opened[0] === 0) result.kind = 'contentKey';
      else if (opened && opened.length === 32) result.kind = 'secret';
      else result.kind = 'unknown';
    }
    return result;
  });

  // Answers a device-link request as if the given account had approved it, with any response text.
  router.add('POST', '/control/account-links', ({ body }) => {
    const publicKey = c.toBase64(decode(body.publicKey, 'publicKey', 32));
    const link = { authorized: false };
    store.authorizeLink(link, accountOf({ id: body.accountId }), requireText(body.response, 'response'));
    store.accountLinks.set(publicKey, link);
    return { ok: true };
  });

  router.add('PUT', '/control/github-oauth', ({ body }) => {
    store.githubOAuth = body && body.url ? body : null;
    return { configured: store.githubOAuth !== null };
  });

  return router;
}

module.exports = { buildControlRouter };
