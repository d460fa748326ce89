'use strict';
// The public REST API under /v1/: JSON bodies, bearer tokens, ciphertext only.

const c = require('./crypto');
const { Router, HttpError, requireText, requireNumber, requireBase64 } = require('./http-util');
const { sessionView, machineView, now } = require('./state');
const { addAgentRelayRoutes } = require('./agent-relay');
const { addSharingRoutes } = require('./sharing');

const KV_LIMIT = 100;
const KV_LIST_LIMIT = 1000;
const SERVICES = new Set(['anthropic', 'gemini', 'openai', 'qwen', 'zai']);

function bearerAccount(store, req) {
  const header = req.headers.authorization || '';
  const match = /^Bearer (.+)$/.exec(header);
  const account = match ? store.accountForToken(match[1]) : null;
  if (!account) throw new HttpError(401, 'Unauthorized');
  return account;
}

function buildRestRouter(store) {
  const router = new Router();
  const authed = (handler) => (ctx) => {
    const account = bearerAccount(store, ctx.req);
    return account.holdRest(ctx.req, ctx.res) ?? handler({ ...ctx, account });
  };

  // The server screen checks the root page for this text before it accepts an address.
  router.add('GET', '/', ({ res }) => {
    res.writeHead(200, { 'Content-Type': 'text/plain; charset=utf-8' });
    res.end('Welcome to Tandry Server!');
  });

  // --- Authentication and linking ---
  router.add('POST', '/v1/auth', ({ body }) => {
    const challenge = requireBase64(body.challenge, 'challenge');
    const signature = requireBase64(body.signature, 'signature');
    const publicKey = requireBase64(body.publicKey, 'publicKey');
    if (!c.verifySignature(challenge, signature, publicKey)) throw new HttpError(401, 'Invalid signature');
    const account = store.accountForPublicKey(c.toBase64(publicKey));
    return { success: true, token: store.issueToken(account) };
  });

  // Linking requests, one store for device links and one for terminals: {authorized, response, token,
  // accountId, supportsV2}. The answer carries a token of the approving account.
  const linkKey = (body) => c.toBase64(requireBase64(body.publicKey, 'publicKey'));
  const pollLink = (links, create) => ({ body }) => {
    const key = linkKey(body);
    if (!links.has(key)) links.set(key, create(body));
    const link = links.get(key);
    return link.authorized ? { state: 'authorized', token: link.token, response: link.response } : { state: 'requested' };
  };
  const answerLink = (links) =>
    authed(({ body, account }) => {
      const link = links.get(linkKey(body));
      const response = requireText(body.response, 'response');
      if (!link) throw new HttpError(404, 'Request not found');
      if (!link.authorized) store.authorizeLink(link, account, response);
      return { success: true };
    });

  router.add('POST', '/v1/auth/account/request', pollLink(store.accountLinks, () => ({ authorized: false })));
  router.add('POST', '/v1/auth/account/response', answerLink(store.accountLinks));
  router.add(
    'POST',
    '/v1/auth/request',
    pollLink(store.terminalLinks, (body) => ({ authorized: false, supportsV2: body.supportsV2 === true })),
  );
  router.add('POST', '/v1/auth/response', answerLink(store.terminalLinks));
  router.add('GET', '/v1/auth/request/status', ({ query }) => {
    const link = store.terminalLinks.get(safeKey(query.get('publicKey')));
    if (!link) return { status: 'not_found', supportsV2: false };
    return { status: link.authorized ? 'authorized' : 'pending', supportsV2: link.supportsV2 };
  });

  // --- Sessions and messages ---
  const sharing = addSharingRoutes(router, store, authed);
  router.add(
    'GET',
    '/v1/sessions',
    authed(({ account }) => {
      const sessions = [...account.sessions.values()]
        .map(sessionView)
        .concat(sharing.sessionsSharedWith(account))
        .sort((a, b) => b.updatedAt - a.updatedAt);
      return { sessions };
    }),
  );

  // The account's own session, or one shared with it.
  const findSession = (account, id) => {
    const session = account.sessions.get(id) || sharing.sharedSession(account, id);
    if (!session) throw new HttpError(404, 'Session not found');
    return session;
  };

  router.add(
    'GET',
    '/v1/sessions/:id/messages',
    authed(({ account, params }) => ({ messages: [...findSession(account, params.id).messages].reverse() })),
  );

  router.add(
    'POST',
    '/v1/sessions/:id/messages',
    authed(({ account, params, body }) => {
      const session = findSession(account, params.id);
      const message = account.appendMessage(session, requireText(body.message, 'message'), body.localId ?? null);
      store.events.emit('user-message', account.id, session.id, message);
      return { success: true, message };
    }),
  );

  router.add(
    'DELETE',
    '/v1/sessions/:id',
    authed(({ account, params }) => {
      findSession(account, params.id);
      account.sessions.delete(params.id);
      account.publish({ t: 'delete-session', sid: params.id });
      return { success: true };
    }),
  );

  // --- Machines, settings, profile ---
  router.add('GET', '/v1/machines', authed(({ account }) => [...account.machines.values()].map(machineView)));

  router.add(
    'GET',
    '/v1/account/settings',
    authed(({ account }) => ({ settings: account.settings.value, settingsVersion: account.settings.version })),
  );

  router.add(
    'POST',
    '/v1/account/settings',
    authed(({ account, body }) => {
      const expected = requireNumber(body.expectedVersion, 'expectedVersion');
      if (body.settings !== null && typeof body.settings !== 'string') throw new HttpError(400, 'Missing settings');
      if (expected !== account.settings.version) {
        return {
          success: false,
          error: 'version-mismatch',
          currentVersion: account.settings.version,
          currentSettings: account.settings.value,
        };
      }
      account.settings = { value: body.settings, version: expected + 1 };
      account.publish({ t: 'update-account', id: account.id, settings: { ...account.settings } });
      return { success: true, version: account.settings.version };
    }),
  );

  router.add('GET', '/v1/account/profile', authed(({ account }) => account.accountProfile()));

  // --- Artifacts ---
  const findArtifact = (account, id) => {
    const artifact = account.artifacts.get(id);
    if (!artifact) throw new HttpError(404, 'Artifact not found');
    return artifact;
  };
  const artifactHead = (artifact) => {
    const head = { ...artifact };
    delete head.body;
    return head;
  };

  router.add('GET', '/v1/artifacts', authed(({ account }) => [...account.artifacts.values()].map(artifactHead)));
  router.add('GET', '/v1/artifacts/:id', authed(({ account, params }) => findArtifact(account, params.id)));

  router.add(
    'POST',
    '/v1/artifacts',
    authed(({ account, body }) => {
      const id = requireText(body.id, 'id');
      if (account.artifacts.has(id)) return { status: 409, json: { error: 'Artifact ID already exists' } };
      const time = now();
      const artifact = {
        id,
        header: requireText(body.header, 'header'),
        headerVersion: 1,
        body: typeof body.body === 'string' ? body.body : null,
        bodyVersion: 1,
        dataEncryptionKey: requireText(body.dataEncryptionKey, 'dataEncryptionKey'),
        seq: account.artifacts.size + 1,
        createdAt: time,
        updatedAt: time,
      };
      account.artifacts.set(id, artifact);
      account.publish({
        t: 'new-artifact',
        artifactId: id,
        header: artifact.header,
        headerVersion: 1,
        ...(artifact.body !== null ? { body: artifact.body, bodyVersion: 1 } : {}),
        dataEncryptionKey: artifact.dataEncryptionKey,
        seq: artifact.seq,
        createdAt: time,
        updatedAt: time,
      });
      const { headerVersion, bodyVersion, seq, createdAt, updatedAt } = artifact;
      return { id, headerVersion, bodyVersion, seq, createdAt, updatedAt };
    }),
  );

  router.add(
    'POST',
    '/v1/artifacts/:id',
    authed(({ account, params, body }) => {
      const artifact = findArtifact(account, params.id);
      const headerMismatch = body.header !== undefined && body.expectedHeaderVersion !== artifact.headerVersion;
      const bodyMismatch = body.body !== undefined && body.expectedBodyVersion !== artifact.bodyVersion;
      if (headerMismatch || bodyMismatch) {
        return {
          success: false,
          error: 'version-mismatch',
          headerVersion: artifact.headerVersion,
          bodyVersion: artifact.bodyVersion,
          currentHeader: artifact.header,
          currentBody: artifact.body,
        };
      }
      const update = { t: 'update-artifact', artifactId: artifact.id };
      if (body.header !== undefined) {
        artifact.header = requireText(body.header, 'header');
        artifact.headerVersion += 1;
        update.header = { value: artifact.header, version: artifact.headerVersion };
      }
      if (body.body !== undefined) {
        artifact.body = requireText(body.body, 'body');
        artifact.bodyVersion += 1;
        update.body = { value: artifact.body, version: artifact.bodyVersion };
      }
      artifact.updatedAt = now();
      account.publish(update);
      return { success: true, headerVersion: artifact.headerVersion, bodyVersion: artifact.bodyVersion };
    }),
  );

  router.add(
    'DELETE',
    '/v1/artifacts/:id',
    authed(({ account, params }) => {
      findArtifact(account, params.id);
      account.artifacts.delete(params.id);
      account.publish({ t: 'delete-artifact', artifactId: params.id });
      return { success: true };
    }),
  );

  // --- Connected services ---
  router.add(
    'GET',
    '/v1/connect/github/params',
    authed(() => {
      if (!store.githubOAuth) throw new HttpError(400, 'GitHub OAuth not configured');
      return store.githubOAuth;
    }),
  );

  router.add(
    'DELETE',
    '/v1/connect/github',
    authed(({ account }) => {
      if (!account.profile.github) throw new HttpError(404, 'GitHub account not connected');
      account.profile.github = null;
      account.profile.timestamp = now();
      account.publish({ t: 'update-account', id: account.id, github: null });
      return { success: true };
    }),
  );

  router.add(
    'POST',
    '/v1/connect/:service/register',
    authed(({ account, params, body }) => {
      if (!SERVICES.has(params.service)) throw new HttpError(400, 'Unknown service');
      account.connectedServices.set(params.service, requireText(body.token, 'token'));
      account.profile.timestamp = now();
      return { success: true };
    }),
  );

  router.add(
    'DELETE',
    '/v1/connect/:service',
    authed(({ account, params }) => {
      if (!account.connectedServices.has(params.service)) {
        throw new HttpError(404, `${params.service} account not connected`);
      }
      account.connectedServices.delete(params.service);
      account.profile.timestamp = now();
      return { success: true };
    }),
  );

  // --- Users, friends, feed ---
  router.add(
    'GET',
    '/v1/user/search',
    authed(({ account, query }) => {
      const text = (query.get('query') || '').toLowerCase();
      if (!text) return { users: [] };
      const users = [...store.accounts.values()]
        .filter((other) => other.id !== account.id && other.profile.username.toLowerCase().includes(text))
        .map((other) => other.userProfile(account));
      return { users };
    }),
  );

  const findUser = (id) => {
    const user = store.accounts.get(id);
    if (!user) throw new HttpError(404, 'User not found');
    return user;
  };

  router.add('GET', '/v1/user/:id', authed(({ account, params }) => ({ user: findUser(params.id).userProfile(account) })));

  const setRelationship = (from, to, fromStatus, toStatus, action) => {
    from.relationships.set(to.id, fromStatus);
    to.relationships.set(from.id, toStatus);
    for (const [self, other, status] of [
      [from, to, fromStatus],
      [to, from, toStatus],
    ]) {
      self.publish({
        t: 'relationship-updated',
        fromUserId: self.id,
        toUserId: other.id,
        status,
        action,
        toUser: other.userProfile(self),
        timestamp: now(),
      });
    }
  };

  router.add(
    'POST',
    '/v1/friends/add',
    authed(({ account, body }) => {
      const other = findUser(requireText(body.uid, 'uid'));
      if (other.id === account.id) throw new HttpError(400, 'Cannot befriend yourself');
      const current = account.relationships.get(other.id) || 'none';
      if (current === 'pending') {
        setRelationship(account, other, 'friend', 'friend', 'updated');
        other.addFeedItem({ kind: 'friend_accepted', uid: account.id }, 'friend_accepted_' + account.id);
      } else if (current !== 'friend' && current !== 'requested') {
        setRelationship(account, other, 'requested', 'pending', 'created');
        other.addFeedItem({ kind: 'friend_request', uid: account.id }, 'friend_request_' + account.id);
      }
      return other.userProfile(account);
    }),
  );

  router.add(
    'POST',
    '/v1/friends/remove',
    authed(({ account, body }) => {
      const other = findUser(requireText(body.uid, 'uid'));
      const current = account.relationships.get(other.id) || 'none';
      if (current === 'friend') setRelationship(account, other, 'pending', 'requested', 'updated');
      else if (current === 'pending') setRelationship(account, other, 'rejected', 'requested', 'updated');
      else if (current === 'requested') setRelationship(account, other, 'none', 'none', 'deleted');
      return other.userProfile(account);
    }),
  );

  router.add(
    'GET',
    '/v1/friends',
    authed(({ account }) => ({
      friends: [...account.relationships.entries()]
        .filter(([, status]) => status === 'friend' || status === 'pending' || status === 'requested')
        .map(([id]) => store.accounts.get(id).userProfile(account)),
    })),
  );

  router.add(
    'GET',
    '/v1/feed',
    authed(({ account, query }) => {
      const counterOf = (cursor) => Number.parseInt(String(cursor).slice(2), 10);
      const limit = Math.min(Math.max(Number.parseInt(query.get('limit') || '50', 10) || 50, 1), 200);
      // A page reads away from its cursor: after one forward in time (oldest first), before one backwards
      // (newest first); without a cursor it starts at the beginning of the feed.
      const backwards = query.has('before') && !query.has('after');
      let items = [...account.feed].sort((a, b) =>
        backwards ? counterOf(b.cursor) - counterOf(a.cursor) : counterOf(a.cursor) - counterOf(b.cursor),
      );
      if (query.has('before')) items = items.filter((item) => counterOf(item.cursor) < counterOf(query.get('before')));
      if (query.has('after')) items = items.filter((item) => counterOf(item.cursor) > counterOf(query.get('after')));
      return { items: items.slice(0, limit), hasMore: items.length > limit };
    }),
  );

  // --- Key-value store ---
  const kvEntry = (key, entry) => ({ key, value: entry.value, version: entry.version });

  router.add(
    'GET',
    '/v1/kv',
    authed(({ account, query }) => {
      const prefix = query.get('prefix') || '';
      const limit = query.has('limit') ? Number.parseInt(query.get('limit'), 10) : KV_LIMIT;
      if (!Number.isInteger(limit) || limit < 0 || limit > KV_LIST_LIMIT) throw new HttpError(400, 'Invalid limit');
      const items = [...account.kv.entries()]
        .filter(([key]) => key.startsWith(prefix))
        .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
        .slice(0, limit)
        .map(([key, entry]) => kvEntry(key, entry));
      return { items };
    }),
  );

  router.add(
    'GET',
    '/v1/kv/:key',
    authed(({ account, params }) => {
      const entry = account.kv.get(params.key);
      if (!entry) throw new HttpError(404, 'Key not found');
      return kvEntry(params.key, entry);
    }),
  );

  router.add(
    'POST',
    '/v1/kv/bulk',
    authed(({ account, body }) => {
      if (!Array.isArray(body.keys) || body.keys.some((key) => typeof key !== 'string')) {
        throw new HttpError(400, 'Missing keys');
      }
      if (body.keys.length > KV_LIMIT) throw new HttpError(400, 'Cannot bulk get more than 100 keys at once');
      const values = body.keys.filter((key) => account.kv.has(key)).map((key) => kvEntry(key, account.kv.get(key)));
      return { values };
    }),
  );

  // All mutations apply together or none does; a stale expected version answers 409.
  router.add(
    'POST',
    '/v1/kv',
    authed(({ account, body }) => {
      const mutations = body.mutations;
      const valid = (m) =>
        m &&
        typeof m.key === 'string' &&
        m.key !== '' &&
        (typeof m.value === 'string' || m.value === null) &&
        Number.isInteger(m.version);
      if (!Array.isArray(mutations) || !mutations.every(valid)) throw new HttpError(400, 'Invalid mutations');
      if (mutations.length > KV_LIMIT) throw new HttpError(400, 'Cannot mutate more than 100 keys at once');
      if (new Set(mutations.map((m) => m.key)).size !== mutations.length) throw new HttpError(400, 'Duplicate keys');
      const errors = [];
      for (const m of mutations) {
        const current = account.kv.get(m.key);
        const version = current ? current.version : -1;
        if (m.version !== version) {
          errors.push({ key: m.key, error: 'version-mismatch', version, value: current ? current.value : null });
        }
      }
      if (errors.length > 0) return { status: 409, json: { success: false, errors } };
      const results = [];
      const changes = [];
      for (const m of mutations) {
        const current = account.kv.get(m.key);
        // A re-created key continues after its deleted version, so readers never see a version go back.
        const version = (current ? current.version : account.kvTombstones.get(m.key) || 0) + 1;
        if (m.value === null) {
          if (current) {
            account.kv.delete(m.key);
            account.kvTombstones.set(m.key, version);
          }
          results.push({ key: m.key, version: current ? version : -1 });
          if (current) changes.push({ key: m.key, value: null, version });
        } else {
          account.kv.set(m.key, { value: m.value, version });
          results.push({ key: m.key, version });
          changes.push({ key: m.key, value: m.value, version });
        }
      }
      if (changes.length > 0) account.publish({ t: 'kv-batch-update', changes });
      return { success: true, results };
    }),
  );

  addAgentRelayRoutes(router, authed);
  require('./link-preview').addLinkPreviewRoutes(router, authed);
  require('./agent-gateways').addGatewayRoutes(router, authed);

  return router;
}

function safeKey(text) {
  try {
    return c.toBase64(c.fromBase64(text || ''));
  } catch {
    return '';
  }
}

module.exports = { buildRestRouter, KV_LIMIT };
