'use strict';
// Shared test fixture: an in-process stand-in, JSON calls to both APIs, a signed login and a channel client.

const nacl = require('tweetnacl');
const { io: connectSocket } = require('socket.io-client');
const c = require('../src/crypto');
const { startStandIn } = require('../src/server');

async function call(base, method, path, body, token) {
  const headers = { 'Content-Type': 'application/json' };
  if (token) headers.Authorization = 'Bearer ' + token;
  const response = await fetch(base + path, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
  const text = await response.text();
  return { status: response.status, body: text ? JSON.parse(text) : undefined };
}

async function startFixture() {
  const standIn = await startStandIn();
  const fixture = {
    standIn,
    api: (method, path, body, token) => call(standIn.url, method, path, body, token),
    control: async (method, path, body) => {
      const result = await call(standIn.control, method, path, body);
      if (result.status !== 200) throw new Error(`control ${method} ${path}: ${result.status} ${JSON.stringify(result.body)}`);
      return result.body;
    },
    // A fresh account whose companion knows the secret; the secret comes back as bytes too.
    newAccount: async (options = {}) => {
      const account = await fixture.control('POST', '/control/accounts', options);
      return { ...account, secretBytes: c.fromBase64(account.secret) };
    },
    sockets: [],
    connect: (token, auth = { token, clientType: 'user-scoped' }) =>
      new Promise((resolve, reject) => {
        const socket = connectSocket(standIn.url, {
          path: '/v1/updates',
          transports: ['websocket'],
          auth,
          reconnection: false,
        });
        fixture.sockets.push(socket);
        socket.once('connect', () => resolve(socket));
        socket.once('connect_error', reject);
      }),
    close: async () => {
      for (const socket of fixture.sockets) socket.close();
      await standIn.close();
    },
  };
  return fixture;
}

function signChallenge(secret, challenge = c.randomBytes(32)) {
  const pair = nacl.sign.keyPair.fromSeed(secret);
  return {
    challenge: c.toBase64(challenge),
    signature: c.toBase64(nacl.sign.detached(challenge, pair.secretKey)),
    publicKey: c.toBase64(pair.publicKey),
  };
}

function tokenSubject(token) {
  return JSON.parse(Buffer.from(token.split('.')[1], 'base64url').toString('utf8')).sub;
}

// Resolves with the next `count` payloads of `event` on the socket.
function nextEvents(socket, event, count = 1) {
  return new Promise((resolve) => {
    const seen = [];
    const handler = (payload) => {
      seen.push(payload);
      if (seen.length === count) {
        socket.off(event, handler);
        resolve(seen);
      }
    };
    socket.on(event, handler);
  });
}

module.exports = { startFixture, signChallenge, tokenSubject, nextEvents, c };
