'use strict';
// Assembles the stand-in: the public server (REST + realtime) and the loopback control API.

const http = require('node:http');
const { Store } = require('./state');
const { Companion } = require('./companion');
require('./agent-steps').installAgentSteps(Companion);
const { buildRestRouter } = require('./rest');
const { buildControlRouter } = require('./control');
const { attachRealtime } = require('./realtime');

class Companions {
  constructor(baseDir) {
    this.baseDir = baseDir;
    this.byAccount = new Map();
  }

  get(account) {
    let companion = this.byAccount.get(account.id);
    if (!companion) {
      companion = new Companion(account, this.baseDir);
      this.byAccount.set(account.id, companion);
    }
    return companion;
  }

  disposeAll() {
    for (const companion of this.byAccount.values()) companion.dispose();
    this.byAccount.clear();
  }
}

function listen(server, port, host) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      server.off('error', reject);
      resolve(server.address().port);
    });
  });
}

// Starts both listeners on 127.0.0.1 (port 0 picks a free port) and resolves with their URLs.
async function startStandIn({ port = 0, controlPort = 0, host = '127.0.0.1', tmpDir } = {}) {
  const store = new Store();
  const companions = new Companions(tmpDir);
  const rest = buildRestRouter(store);
  const publicServer = http.createServer((req, res) => rest.handle(req, res));
  const realtime = attachRealtime(publicServer, store, companions);
  store.events.on('user-message', (accountId, sessionId, message) => {
    const account = store.accounts.get(accountId);
    if (account) companions.get(account).onUserMessage(sessionId, message);
  });

  let closing = null;
  let markClosed;
  const whenClosed = new Promise((resolve) => {
    markClosed = resolve;
  });
  const close = () => {
    if (!closing) {
      closing = (async () => {
        realtime.io.close();
        publicServer.closeAllConnections();
        const controlClosed = new Promise((resolve) => controlServer.close(resolve));
        // Keep-alive connections (the shutdown request's own included, once answered) would hold close().
        controlServer.closeIdleConnections();
        const idleTimer = setInterval(() => controlServer.closeIdleConnections(), 20);
        await controlClosed;
        clearInterval(idleTimer);
        companions.disposeAll();
      })().then(markClosed);
    }
    return closing;
  };

  const control = buildControlRouter({ store, companions, realtime, onShutdown: () => close() });
  const controlServer = http.createServer((req, res) => control.handle(req, res));
  require('./usage').installUsage(rest, control, store);
  require('./voice').attachVoice({ publicServer, rest, control });

  const publicPort = await listen(publicServer, port, host);
  const ctlPort = await listen(controlServer, controlPort, '127.0.0.1');
  return {
    url: `http://${host}:${publicPort}`,
    control: `http://127.0.0.1:${ctlPort}`,
    store,
    companions,
    realtime,
    close,
    whenClosed,
  };
}

module.exports = { startStandIn };
