'use strict';
// The agent relay: POST /v1/agent/chat hands a message to the agent on the user's machine and answers with its
// reply; GET /v1/agent/activity tells what an agent is doing; GET /v1/agent/replies keeps the replies for a
// client that was away when they came. The agent here is scripted by tests through the control API.
//
// A chat call may carry a `requestId`: a call whose id was seen before never runs the agent again. It waits for
// the first call's turn (still running) or gets that turn's answer again (finished), so a client may retry a
// call whose answer was lost without running the agent twice.

const { randomUUID } = require('node:crypto');
const { HttpError } = require('./http-util');

const KEPT_REPLIES = 200;
// Answers kept for retried calls, and activity kept per conversation: the newest only, so a long run does not
// grow without end. A retry comes within seconds; an activity entry matters while its screen is open.
const KEPT_ANSWERS = 500;
const KEPT_ACTIVITY = 500;

// A Map used as a bounded record: setting a key moves it to the newest place; the oldest go over the limit.
function keepNewest(map, key, value, limit) {
  map.delete(key);
  map.set(key, value);
  while (map.size > limit) map.delete(map.keys().next().value);
}

function relayOf(account) {
  if (!account.agentRelay) {
    account.agentRelay = {
      script: [], // next turns: {reply, delayMs, steps, dropAnswer, status, error}
      turns: [], // every turn the agent ran: {requestId, sessionId, machineId, gatewayType, message, notify, at}
      calls: 0, // chat calls received, retries included
      answers: new Map(), // requestId -> promise of the turn's answer
      activity: new Map(), // session id -> {steps, done}
      replies: [], // {replyId, threadId, agentId, reply}
    };
  }
  return account.agentRelay;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The conversation id the client put in the message ([[SID:...]]); the activity of a turn is kept under it.
function sessionIdOf(message) {
  const match = /\[\[SID:([^\]]*)\]\]/.exec(message || '');
  return match ? match[1] : '';
}

function lastLine(message) {
  const lines = String(message || '')
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line && !line.startsWith('[['));
  return lines.length ? lines[lines.length - 1] : '';
}

async function runTurn(relay, body) {
  const step = relay.script.length ? relay.script.shift() : {};
  const sessionId = sessionIdOf(body.message);
  relay.turns.push({
    requestId: body.requestId ?? null,
    sessionId,
    machineId: body.machineId ?? null,
    gatewayType: body.gatewayType ?? null,
    message: body.message,
    notify: body.notify ?? null,
    at: Date.now(),
  });
  const steps = Array.isArray(step.steps) ? step.steps : [];
  keepNewest(relay.activity, sessionId, { steps, done: false }, KEPT_ACTIVITY);
  if (step.delayMs) await sleep(step.delayMs);
  keepNewest(relay.activity, sessionId, { steps, done: true }, KEPT_ACTIVITY);
  if (step.status) return { status: step.status, json: { error: step.error || 'Agent unavailable' }, step };
  const reply = step.reply !== undefined ? step.reply : 'Echo: ' + lastLine(body.message);
  const replyId = randomUUID();
  const notify = body.notify && typeof body.notify === 'object' ? body.notify : {};
  relay.replies.push({ replyId, threadId: notify.threadId ?? null, agentId: notify.agentId ?? null, reply, createdAt: Date.now() });
  if (relay.replies.length > KEPT_REPLIES) relay.replies.shift();
  return { status: 200, json: { reply, replyId }, step };
}

function addAgentRelayRoutes(router, authed) {
  router.add(
    'POST',
    '/v1/agent/chat',
    authed(async ({ account, body, res }) => {
      if (typeof body.message !== 'string' && !Array.isArray(body.toolResults)) throw new HttpError(400, 'Missing message');
      const relay = relayOf(account);
      relay.calls += 1;
      const requestId = typeof body.requestId === 'string' && body.requestId ? body.requestId : null;
      let answer = requestId ? relay.answers.get(requestId) : undefined;
      const first = !answer;
      if (first) {
        answer = runTurn(relay, body);
        if (requestId) keepNewest(relay.answers, requestId, answer, KEPT_ANSWERS);
      }
      const { status, json, step } = await answer;
      if (first && step.dropAnswer) {
        // The turn ran but its answer is lost on the way back: the connection ends inside the answer, so no
        // client can take the call for one that never arrived.
        res.socket.end('HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 64\r\n\r\n{"rep');
        res.socket.destroy();
        return new Promise(() => {});
      }
      return { status, json };
    }),
  );

  router.add(
    'GET',
    '/v1/agent/activity',
    authed(({ account, query }) => {
      const entry = relayOf(account).activity.get(query.get('sessionId') || '');
      return entry ? { steps: entry.steps, done: entry.done } : { steps: [], done: true };
    }),
  );

  router.add('GET', '/v1/agent/replies', authed(({ account }) => ({ replies: relayOf(account).replies })));
}

function addAgentControlRoutes(router, accountOf) {
  router.add('POST', '/control/accounts/:id/agent/script', ({ params, body }) => {
    if (!Array.isArray(body.turns)) throw new HttpError(400, 'Missing turns');
    const relay = relayOf(accountOf(params));
    relay.script.push(...body.turns);
    return { pending: relay.script.length };
  });

  router.add('GET', '/control/accounts/:id/agent', ({ params }) => {
    const relay = relayOf(accountOf(params));
    return {
      calls: relay.calls,
      turns: relay.turns,
      pending: relay.script.length,
      replies: relay.replies,
      keptAnswers: relay.answers.size,
      keptActivity: relay.activity.size,
    };
  });

  // A reply kept for the client as if its turn had finished while no client was listening.
  router.add('POST', '/control/accounts/:id/agent/replies', ({ params, body }) => {
    const relay = relayOf(accountOf(params));
    const entry = {
      replyId: body.replyId || randomUUID(),
      threadId: body.threadId ?? null,
      agentId: body.agentId ?? null,
      reply: String(body.reply ?? ''),
      createdAt: typeof body.createdAt === 'number' ? body.createdAt : Date.now(),
    };
    relay.replies.push(entry);
    return entry;
  });
}

module.exports = { addAgentRelayRoutes, addAgentControlRoutes, sessionIdOf, KEPT_ANSWERS };
