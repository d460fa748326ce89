'use strict';
// Agent gateways and vendor sign-in as the client meets them:
// - the server's gateway addresses per machine and type (GET/PUT /v1/agents/gateway);
// - the server's OAuth code exchange for Claude (POST /v1/connect/anthropic/oauth/token), which checks the PKCE
//   verifier against the challenge the test registered with the code;
// - scripted gateways on loopback that a test starts through the control API: an HTTP gateway
//   (POST /message {message} -> {reply}) and an OpenClaw gateway (WebSocket frames).

const http = require('node:http');
const { createHash, randomUUID } = require('node:crypto');
// The WebSocket server that socket.io's engine already brings along.
const { WebSocketServer } = require('ws');
const { HttpError, requireText, readBody } = require('./http-util');

const gateways = new Map(); // id -> {kind, url, received, frames, close}
const oauthCodes = new Map(); // code -> {challenge, redirectUri, accessToken, used}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const base64url = (buffer) => buffer.toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');

function gatewayTable(account) {
  if (!account.agentGateways) account.agentGateways = new Map(); // "type|machineId" -> url
  return account.agentGateways;
}

function addGatewayRoutes(router, authed) {
  router.add(
    'GET',
    '/v1/agents/gateway',
    authed(({ account, query }) => {
      const key = `${query.get('type') || 'tui'}|${query.get('machineId') || ''}`;
      return { gatewayUrl: gatewayTable(account).get(key) ?? null };
    }),
  );

  router.add(
    'PUT',
    '/v1/agents/gateway',
    authed(({ account, body }) => {
      const machineId = requireText(body.machineId, 'machineId');
      const type = body.type === 'openclaw' ? 'openclaw' : 'tui';
      const url = body.gatewayUrl;
      if (url !== null && (typeof url !== 'string' || !/^(https?|wss?):\/\//i.test(url))) {
        throw new HttpError(400, 'Invalid gateway URL');
      }
      const table = gatewayTable(account);
      if (url === null) table.delete(`${type}|${machineId}`);
      else table.set(`${type}|${machineId}`, url);
      return { success: true, gatewayUrl: url };
    }),
  );

  router.add(
    'POST',
    '/v1/connect/anthropic/oauth/token',
    authed(({ body }) => {
      const code = requireText(body.code, 'code');
      const entry = oauthCodes.get(code);
      if (!entry || entry.used) throw new HttpError(400, 'invalid_grant');
      const challenge = base64url(createHash('sha256').update(String(body.code_verifier || '')).digest());
      if (challenge !== entry.challenge) throw new HttpError(400, 'invalid_grant: code_verifier');
      if (entry.redirectUri && entry.redirectUri !== body.redirect_uri) throw new HttpError(400, 'redirect_uri mismatch');
      entry.used = true;
      entry.exchanged = { state: body.state, redirect_uri: body.redirect_uri };
      return { access_token: entry.accessToken, refresh_token: 'refresh-' + code, expires_in: 3600, token_type: 'Bearer' };
    }),
  );
}

function listen(server) {
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server.address().port)));
}

// An HTTP gateway: each POST /message takes the next step of the script (the last repeats):
// {reply, status, cut: true (the connection ends after the request is read), hang: true (never answers)}.
async function startHttpGateway(script) {
  const gateway = { kind: 'http', received: [], frames: [] };
  const sockets = new Set();
  const server = http.createServer(async (req, res) => {
    if (req.method !== 'POST' || req.url !== '/message') {
      res.writeHead(404).end();
      return;
    }
    const body = await readBody(req).catch(() => ({}));
    gateway.received.push(body.message);
    const step = script[Math.min(gateway.received.length - 1, script.length - 1)] || {};
    if (step.cut) return req.socket.destroy();
    if (step.hang) return;
    if (step.delayMs) await sleep(step.delayMs);
    res.writeHead(step.status || 200, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify(step.status && step.status >= 300 ? { error: 'gateway failed' } : { reply: step.reply ?? null }));
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  const port = await listen(server);
  server.unref();
  gateway.url = `http://127.0.0.1:${port}`;
  gateway.close = () => {
    for (const socket of sockets) socket.destroy();
    server.close();
  };
  return gateway;
}

// An OpenClaw gateway. The script: {challenge (default true), token (required auth token, optional),
// afterChat: list of frames sent once chat.send arrives, each a frame object, {close: true}, {hang: true} or
// {delayMs}}. Every frame the client sent is kept.
async function startOpenClawGateway(script) {
  const gateway = { kind: 'openclaw', received: [], frames: [] };
  const server = http.createServer((req, res) => res.writeHead(426).end());
  const wss = new WebSocketServer({ server });
  wss.on('connection', (socket) => {
    const send = (frame) => socket.readyState === 1 && socket.send(JSON.stringify(frame));
    if (script.challenge !== false) send({ type: 'event', event: 'connect.challenge', payload: { nonce: randomUUID() } });
    socket.on('message', async (data) => {
      let frame;
      try {
        frame = JSON.parse(String(data));
      } catch {
        return socket.close(1003);
      }
      gateway.frames.push(frame);
      if (frame.type !== 'req') return;
      if (frame.method === 'connect') {
        const token = frame.params && frame.params.auth ? frame.params.auth.token : undefined;
        if (script.token && token !== script.token) {
          return send({ type: 'res', id: frame.id, ok: false, error: { code: 'unauthorized', message: 'bad token' } });
        }
        return send({ type: 'res', id: frame.id, ok: true, payload: { type: 'hello-ok', protocol: 3 } });
      }
      if (frame.method === 'chat.send') {
        gateway.received.push(frame.params.message);
        send({ type: 'res', id: frame.id, ok: true, payload: { runId: frame.params.idempotencyKey, status: 'started' } });
        for (const step of script.afterChat || []) {
          await sleep(step.delayMs || 5);
          if (step.close) return socket.terminate();
          if (step.hang) return;
          if (!step.delayMs || step.type) send(step);
        }
      }
    });
  });
  const port = await listen(server);
  server.unref();
  gateway.url = script.scheme === 'none' ? `127.0.0.1:${port}` : `ws://127.0.0.1:${port}`;
  gateway.close = () => {
    for (const client of wss.clients) client.terminate();
    wss.close();
    server.close();
  };
  return gateway;
}

function addGatewayControlRoutes(router) {
  router.add('POST', '/control/gateways', async ({ body }) => {
    const script = body.script || {};
    const gateway =
      body.kind === 'openclaw'
        ? await startOpenClawGateway(script)
        : await startHttpGateway(Array.isArray(script) ? script : [script]);
    const id = randomUUID();
    gateways.set(id, gateway);
    return { id, url: gateway.url };
  });

  router.add('GET', '/control/gateways/:gid', ({ params }) => {
    const gateway = gateways.get(params.gid);
    if (!gateway) throw new HttpError(404, 'Gateway not found');
    return { kind: gateway.kind, url: gateway.url, received: gateway.received, frames: gateway.frames };
  });

  router.add('DELETE', '/control/gateways/:gid', ({ params }) => {
    const gateway = gateways.get(params.gid);
    if (gateway) gateway.close();
    gateways.delete(params.gid);
    return { success: true };
  });

  // A code the vendor would hand out for this PKCE challenge.
  router.add('POST', '/control/oauth/codes', ({ body }) => {
    const code = body.code || randomUUID();
    oauthCodes.set(code, {
      challenge: requireText(body.challenge, 'challenge'),
      redirectUri: body.redirectUri || null,
      accessToken: body.accessToken || 'access-' + code,
      used: false,
    });
    return { code };
  });

  router.add('GET', '/control/oauth/codes/:code', ({ params }) => {
    const entry = oauthCodes.get(params.code);
    if (!entry) throw new HttpError(404, 'Code not found');
    return { used: entry.used, exchanged: entry.exchanged ?? null };
  });
}

module.exports = { addGatewayRoutes, addGatewayControlRoutes };
