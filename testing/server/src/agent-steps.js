'use strict';
// The agent's side of a permission request. A scripted reply may hold a step {permission: {id, tool, arguments},
// approved: [records], denied: [records]}: the companion plays the records before it, raises the request in the
// session's agent state, and once the user's `permission` answer arrives goes on with the records for that answer
// (as a reply of its own, between two activity events).

function installAgentSteps(Companion) {
  const playReply = Companion.prototype.playReply;
  Companion.prototype.playReply = function playReplyWithPermission(sessionId, records) {
    const steps = Array.isArray(records) ? records : [];
    const index = steps.findIndex((step) => step && typeof step === 'object' && step.permission);
    if (index < 0) return playReply.call(this, sessionId, records);
    const { permission, approved = [], denied = [] } = steps[index];
    if (index > 0) playReply.call(this, sessionId, steps.slice(0, index));
    const local = this.sessions.get(sessionId);
    if (!local) return undefined;
    local.waitingPermissions = { ...(local.waitingPermissions || {}), [permission.id]: { approved, denied } };
    return this.requestPermission(sessionId, permission);
  };

  const rpcPermission = Companion.prototype.rpcPermission;
  Companion.prototype.rpcPermission = function rpcPermissionAndGoOn(sessionId, params) {
    const result = rpcPermission.call(this, sessionId, params);
    const local = this.sessions.get(sessionId);
    const waiting = local && local.waitingPermissions && local.waitingPermissions[params.id];
    if (waiting) {
      delete local.waitingPermissions[params.id];
      const next = params.approved ? waiting.approved : waiting.denied;
      if (next.length) setImmediate(() => this.playReply(sessionId, next));
    }
    return result;
  };
}

module.exports = { installAgentSteps };
