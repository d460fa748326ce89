'use strict';
// The realtime channel: Socket.IO at /v1/updates, one room per account.

const { Server } = require('socket.io');

const roomOf = (accountId) => 'account:' + accountId;

// A machine metadata write with the version the writer expects.
function updateMachineMetadata(account, data) {
  const machine = data && account.machines.get(data.machineId);
  if (!machine) return { result: 'error', message: 'Machine not found' };
  if (typeof data.metadata !== 'string') return { result: 'error', message: 'Invalid metadata' };
  if (data.expectedVersion !== machine.metadataVersion) {
    return { result: 'version-mismatch', version: machine.metadataVersion, metadata: machine.metadata };
  }
  machine.metadata = data.metadata;
  machine.metadataVersion += 1;
  machine.updatedAt = Date.now();
  account.publish({
    t: 'update-machine',
    machineId: machine.id,
    metadata: { version: machine.metadataVersion, value: machine.metadata },
  });
  return { result: 'success', version: machine.metadataVersion, metadata: machine.metadata };
}

function attachRealtime(httpServer, store, companions) {
  const io = new Server(httpServer, {
    path: '/v1/updates',
    serveClient: false,
    transports: ['websocket', 'polling'],
    pingInterval: 25000,
    pingTimeout: 20000,
    connectionStateRecovery: { maxDisconnectionDuration: 2 * 60 * 1000, skipMiddlewares: false },
  });

  // The handshake: a token the server issued and the user-scoped client type, unless a test asked
  // for the next handshakes of the account to be refused.
  io.use((socket, next) => {
    const auth = socket.handshake.auth || {};
    const account = store.accountForToken(auth.token);
    if (!account || auth.clientType !== 'user-scoped') return next(new Error('Invalid authentication token'));
    if (account.refuseHandshakes > 0) {
      account.refuseHandshakes -= 1;
      return next(new Error('Connection refused'));
    }
    socket.data.accountId = account.id;
    next();
  });

  io.on('connection', (socket) => {
    const account = store.accounts.get(socket.data.accountId);
    socket.join(roomOf(account.id));

    socket.on('disconnect', () => {
      // A drop that must not be recovered forgets the saved connection state.
      if (socket.data.forgetState && io.of('/').adapter.sessions) io.of('/').adapter.sessions.delete(socket.pid);
    });

    socket.on('message', (data) => {
      if (!data || typeof data.sid !== 'string' || typeof data.message !== 'string') return;
      const session = account.sessions.get(data.sid);
      if (!session) return;
      const message = account.appendMessage(session, data.message, typeof data.localId === 'string' ? data.localId : null);
      store.events.emit('user-message', account.id, session.id, message);
    });

    socket.on('rpc-call', async (data, callback) => {
      const answer = await companions.get(account).handleRpc(data && data.method, data && data.params);
      if (answer === null) return; // the companion never answers this call
      const ack = answer.ok ? { ok: true, result: answer.result } : { ok: false, error: answer.error };
      account.ack(callback, ack, { event: 'rpc-call', method: data.method });
    });

    socket.on('machine-update-metadata', (data, callback) => {
      const what = { event: 'machine-update-metadata', machineId: data && data.machineId };
      account.ack(callback, updateMachineMetadata(account, data), what);
    });
  });

  store.events.on('update', (accountId, container) => io.to(roomOf(accountId)).emit('update', container));
  store.events.on('ephemeral', (accountId, payload) => io.to(roomOf(accountId)).emit('ephemeral', payload));

  // mode "transport": the connection is lost, the client reconnects. mode "server": the server
  // disconnects the client, which must not reconnect. recover: keep the state for recovery.
  async function drop(accountId, { mode = 'transport', recover = false } = {}) {
    const sockets = await io.in(roomOf(accountId)).fetchSockets();
    for (const remote of sockets) {
      const socket = io.of('/').sockets.get(remote.id);
      if (!socket) continue;
      socket.data.forgetState = !recover;
      if (mode === 'server') socket.disconnect(true);
      else socket.conn.close();
    }
    return sockets.length;
  }

  async function connectionCount(accountId) {
    return (await io.in(roomOf(accountId)).fetchSockets()).length;
  }

  return { io, drop, connectionCount };
}

module.exports = { attachRealtime };
