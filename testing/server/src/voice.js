'use strict';
// Stand-in for the hosted voice service: the realtime conversation over a WebSocket
// (/v1/convai/conversation), text-to-speech and the voice list. Tests script it through the control API:
// they push agent events (tool calls, audio, interruptions) into the open conversation and read what the
// client sent and which speech requests came in.

const { WebSocketServer } = require('ws');
const { HttpError } = require('./http-util');

const CONVERSATION_PATH = '/v1/convai/conversation';

// A short MPEG frame header and padding: enough for a player to be handed "audio".
const FAKE_MPEG = Buffer.concat([Buffer.from([0xff, 0xfb, 0x90, 0x64]), Buffer.alloc(413)]);

class VoiceService {
  constructor() {
    this.conversations = []; // { id, agentId, socket, received: [events], open }
    this.speech = []; // { voiceId, headers, body }
    this.voiceListRequests = [];
    this.speechFailures = []; // { status, text } answered to the next requests, in order
    this.voices = [
      { voice_id: 'jRAAK67SEFE9m7ci5DhD', name: 'Max', category: 'premade', labels: { accent: 'american' } },
      { voice_id: 'stand1n0000000000001', name: 'Ada', category: 'cloned', labels: {} },
    ];
    this.refuseConnections = false;
  }

  live() {
    return this.conversations.filter((c) => c.open);
  }

  attach(server) {
    const wss = new WebSocketServer({ noServer: true });
    server.on('upgrade', (req, socket, head) => {
      const url = new URL(req.url, 'http://localhost');
      if (url.pathname !== CONVERSATION_PATH) return;
      if (this.refuseConnections) {
        socket.end('HTTP/1.1 503 Service Unavailable\r\n\r\n');
        return;
      }
      wss.handleUpgrade(req, socket, head, (ws) => this.accept(ws, url.searchParams.get('agent_id') || ''));
    });
    this.wss = wss;
  }

  accept(ws, agentId) {
    const conversation = { id: `conv_${this.conversations.length + 1}`, agentId, socket: ws, received: [], open: true };
    this.conversations.push(conversation);
    ws.on('message', (data) => {
      let event;
      try {
        event = JSON.parse(data.toString('utf8'));
      } catch {
        return;
      }
      conversation.received.push(event);
      if (event.type === 'conversation_initiation_client_data') {
        ws.send(
          JSON.stringify({
            type: 'conversation_initiation_metadata',
            conversation_initiation_metadata_event: {
              conversation_id: conversation.id,
              agent_output_audio_format: 'pcm_16000',
              user_input_audio_format: 'pcm_16000',
            },
          }),
        );
      }
    });
    ws.on('close', () => {
      conversation.open = false;
    });
  }

  // Sends an agent event into the newest open conversation.
  push(event) {
    const live = this.live();
    if (live.length === 0) throw new HttpError(409, 'No open conversation');
    live[live.length - 1].socket.send(JSON.stringify(event));
    return { conversation: live[live.length - 1].id };
  }

  view(conversation) {
    // Audio chunks are counted, not listed: a test asks how much speech arrived.
    const audioChunks = conversation.received.filter((e) => typeof e.user_audio_chunk === 'string').length;
    return {
      id: conversation.id,
      agentId: conversation.agentId,
      open: conversation.open,
      audioChunks,
      received: conversation.received.filter((e) => typeof e.user_audio_chunk !== 'string'),
    };
  }
}

function attachVoice({ publicServer, rest, control }) {
  const voice = new VoiceService();
  voice.attach(publicServer);

  rest.add('POST', '/v1/text-to-speech/:voiceId', ({ req, res, params, body }) => {
    voice.speech.push({
      voiceId: params.voiceId,
      headers: {
        accept: req.headers.accept,
        'content-type': req.headers['content-type'],
        'xi-api-key': req.headers['xi-api-key'],
      },
      body,
    });
    const failure = voice.speechFailures.shift();
    if (failure) {
      res.writeHead(failure.status, { 'Content-Type': 'text/plain' });
      res.end(failure.text);
      return;
    }
    if (!req.headers['xi-api-key']) {
      res.writeHead(401, { 'Content-Type': 'text/plain' });
      res.end('missing key');
      return;
    }
    res.writeHead(200, { 'Content-Type': 'audio/mpeg', 'Content-Length': FAKE_MPEG.length });
    res.end(FAKE_MPEG);
  });
  rest.add('GET', '/v1/voices', ({ req }) => {
    voice.voiceListRequests.push({ 'xi-api-key': req.headers['xi-api-key'] });
    if (!req.headers['xi-api-key']) throw new HttpError(401, 'missing key');
    return { voices: voice.voices };
  });

  control.add('GET', '/control/voice', () => ({
    conversations: voice.conversations.map((c) => voice.view(c)),
    speech: voice.speech,
    voiceListRequests: voice.voiceListRequests,
  }));
  control.add('POST', '/control/voice/reset', () => {
    for (const c of voice.live()) c.socket.close();
    voice.conversations = [];
    voice.speech = [];
    voice.voiceListRequests = [];
    voice.speechFailures = [];
    voice.refuseConnections = false;
    return { ok: true };
  });
  // {event}: any agent event; or {toolCall: {id, name, parameters}}; or {audio: base64}; or {interruption: true}.
  control.add('POST', '/control/voice/push', ({ body }) => {
    if (body.toolCall) {
      const { id, name, parameters } = body.toolCall;
      return voice.push({
        type: 'client_tool_call',
        client_tool_call: { tool_call_id: id, tool_name: name, parameters: parameters || {} },
      });
    }
    if (typeof body.audio === 'string') {
      return voice.push({ type: 'audio', audio_event: { audio_base_64: body.audio, event_id: Date.now() } });
    }
    if (body.interruption) return voice.push({ type: 'interruption', interruption_event: { event_id: Date.now() } });
    if (body.event) return voice.push(body.event);
    throw new HttpError(400, 'Nothing to push');
  });
  control.add('POST', '/control/voice/end', () => {
    for (const c of voice.live()) c.socket.close();
    return { ok: true };
  });
  control.add('POST', '/control/voice/speech-failures', ({ body }) => {
    if (!Array.isArray(body.failures)) throw new HttpError(400, 'Missing failures');
    voice.speechFailures.push(...body.failures);
    return { pending: voice.speechFailures.length };
  });
  control.add('POST', '/control/voice/refuse', ({ body }) => {
    voice.refuseConnections = body.refuse !== false;
    return { ok: true };
  });
  return voice;
}

module.exports = { attachVoice, CONVERSATION_PATH };
