'use strict';
// In-memory server state: accounts with their ciphertext documents, tokens, and linking requests.
// The server never holds a plain secret or data key; the companion keeps those (companion.js).

const nodeCrypto = require('node:crypto');
const { EventEmitter } = require('node:events');
const c = require('./crypto');

function now() {
  return Date.now();
}

function newId() {
  return nodeCrypto.randomUUID();
}

class Account {
  constructor(store, id, publicKey) {
    this.store = store;
    this.id = id;
    this.publicKey = publicKey;
    this.createdAt = now();
    this.seq = 0;
    this.settings = { value: null, version: 0 };
    this.profile = {
      firstName: null,
      lastName: null,
      avatar: null,
      github: null,
      username: 'user-' + id.slice(0, 8),
      bio: null,
      timestamp: this.createdAt,
    };
    this.connectedServices = new Map();
    this.sessions = new Map();
    this.machines = new Map();
    this.artifacts = new Map();
    this.kv = new Map();
    this.kvTombstones = new Map();
    this.feed = [];
    this.feedCounter = 0;
    this.relationships = new Map(); // other account id -> status as seen from this account
    this.updatesSent = [];
    // Fault injection on the realtime channel, set through the control API.
    this.refuseHandshakes = 0;
    this.acksPaused = false;
    this.pausedAcks = [];
    // REST answers held for good, by path prefix, to test a client that ends its calls itself.
    this.restHolds = [];
    this.heldRest = [];
  }

  // Durable update with the account's next sequence number.
  publish(body) {
    this.seq += 1;
    const container = { id: newId(), seq: this.seq, body, createdAt: now() };
    this.updatesSent.push(container);
    if (this.updatesSent.length > 1000) this.updatesSent.shift();
    this.store.events.emit('update', this.id, container);
    return container;
  }

  publishEphemeral(payload) {
    this.store.events.emit('ephemeral', this.id, payload);
  }

  // Sends an acknowledgement now, or keeps it while acknowledgements are paused.
  // `what` names the acknowledged call ({event, method?}) in the control API's list of held acks.
  ack(callback, value, what) {
    if (typeof callback !== 'function') return;
    if (this.acksPaused) this.pausedAcks.push({ what, send: () => callback(value) });
    else callback(value);
  }

  setAcksPaused(paused) {
    this.acksPaused = paused;
    if (!paused) {
      const held = this.pausedAcks.splice(0);
      for (const { send } of held) send();
    }
  }

  // A never-ending answer for a request under a held prefix (null when none holds it). The request is kept
  // in `heldRest` with whether the client closed its connection before any answer.
  holdRest(req, res) {
    const path = new URL(req.url, 'http://localhost').pathname;
    if (!this.restHolds.some((prefix) => path.startsWith(prefix))) return null;
    return new Promise((resolve) => {
      const held = { method: req.method, path, closedByClient: false, released: false };
      held.release = () => {
        held.released = true;
        resolve({ status: 503, json: { error: 'Held answer released' } });
      };
      res.on('close', () => {
        if (!res.writableEnded) held.closedByClient = true;
      });
      this.heldRest.push(held);
    });
  }

  // Holds the answers under `prefixes` from now on; a held request no prefix covers any more is answered 503.
  setRestHolds(prefixes) {
    this.restHolds = prefixes;
    for (const held of this.heldRest) {
      if (!held.released && !held.closedByClient && !prefixes.some((prefix) => held.path.startsWith(prefix))) {
        held.release();
      }
    }
  }

  userProfile(viewer) {
    const status = viewer && viewer.id !== this.id ? viewer.relationships.get(this.id) || 'none' : 'none';
    return {
      id: this.id,
      firstName: this.profile.firstName || '',
      lastName: this.profile.lastName,
      avatar: this.profile.avatar,
      username: this.profile.username,
      bio: this.profile.bio,
      status,
    };
  }

  accountProfile() {
    return {
      id: this.id,
      timestamp: this.profile.timestamp,
      firstName: this.profile.firstName,
      lastName: this.profile.lastName,
      avatar: this.profile.avatar,
      github: this.profile.github,
      connectedServices: [...this.connectedServices.keys()],
    };
  }

  // Stores one sealed message record and relays it as a new-message update.
  appendMessage(session, ciphertext, localId = null) {
    session.messageSeq += 1;
    const message = {
      id: newId(),
      seq: session.messageSeq,
      localId: localId ?? null,
      content: { t: 'encrypted', c: ciphertext },
      createdAt: now(),
    };
    session.messages.push(message);
    session.updatedAt = message.createdAt;
    this.publish({ t: 'new-message', sid: session.id, message });
    return message;
  }

  addFeedItem(body, repeatKey = null) {
    this.feedCounter += 1;
    const item = { id: newId(), body, repeatKey, cursor: '0-' + this.feedCounter, createdAt: now() };
    if (repeatKey !== null) this.feed = this.feed.filter((existing) => existing.repeatKey !== repeatKey);
    this.feed.push(item);
    this.publish({ t: 'new-feed-post', ...item });
    return item;
  }
}

function sessionView(session) {
  const view = { ...session };
  delete view.messages;
  delete view.messageSeq;
  if (session.messages.length > 0) view.lastMessage = session.messages[session.messages.length - 1];
  return view;
}

function machineView(machine) {
  return { ...machine };
}

class Store {
  constructor() {
    this.accounts = new Map();
    this.byPublicKey = new Map();
    this.tokenKey = c.randomBytes(32);
    this.accountLinks = new Map(); // requesting device's public key -> link
    this.terminalLinks = new Map(); // terminal's public key -> link
    this.githubOAuth = null;
    this.events = new EventEmitter();
    this.events.setMaxListeners(0);
  }

  // First login of a signing key creates its account.
  accountForPublicKey(publicKeyB64) {
    let id = this.byPublicKey.get(publicKeyB64);
    if (!id) {
      id = newId();
      this.accounts.set(id, new Account(this, id, publicKeyB64));
      this.byPublicKey.set(publicKeyB64, id);
    }
    return this.accounts.get(id);
  }

  issueToken(account) {
    const header = Buffer.from(JSON.stringify({ alg: 'HS256', typ: 'JWT' })).toString('base64url');
    const payload = Buffer.from(JSON.stringify({ sub: account.id, iat: Math.floor(now() / 1000), jti: newId() })).toString(
      'base64url',
    );
    const signature = Buffer.from(c.hmacSha512(this.tokenKey, header + '.' + payload)).toString('base64url');
    return header + '.' + payload + '.' + signature;
  }

  authorizeLink(link, account, response) {
    Object.assign(link, { authorized: true, response, token: this.issueToken(account), accountId: account.id });
  }

  accountForToken(token) {
    if (typeof token !== 'string') return null;
    const parts = token.split('.');
    if (parts.length !== 3) return null;
    const expected = Buffer.from(c.hmacSha512(this.tokenKey, parts[0] + '.' + parts[1])).toString('base64url');
    const given = Buffer.from(parts[2]);
    if (given.length !== expected.length || !nodeCrypto.timingSafeEqual(given, Buffer.from(expected))) return null;
    try {
      const payload = JSON.parse(Buffer.from(parts[1], 'base64url').toString('utf8'));
      return this.accounts.get(payload.sub) || null;
    } catch {
      return null;
    }
  }
}

module.exports = { Store, Account, sessionView, machineView, newId, now };
