'use strict';
// Session sharing: share links (tokens) that an owner creates for a session, and the accounts that joined
// with one. The server never sees a data key in the clear: a member hands over the key wrapped for itself.

const nodeCrypto = require('node:crypto');
const { HttpError, requireText } = require('./http-util');
const { sessionView, newId, now } = require('./state');

function displayName(account) {
  const name = [account.profile.firstName, account.profile.lastName].filter(Boolean).join(' ');
  return name || null;
}

class Sharing {
  constructor(store) {
    this.store = store;
    this.shares = new Map(); // token -> {id, token, role, label?, createdAt, ownerId, sessionId}
    this.members = new Map(); // ownerId/sessionId -> Map(accountId -> {id, accountId, createdAt, role, dataEncryptionKey})
  }

  membersOf(ownerId, sessionId) {
    const key = ownerId + '/' + sessionId;
    if (!this.members.has(key)) this.members.set(key, new Map());
    return this.members.get(key);
  }

  // The sessions shared with `account`, as its session list shows them.
  sessionsSharedWith(account) {
    const views = [];
    for (const [key, members] of this.members) {
      const member = members.get(account.id);
      if (!member) continue;
      const [ownerId, sessionId] = key.split('/');
      const owner = this.store.accounts.get(ownerId);
      const session = owner && owner.sessions.get(sessionId);
      if (!session) continue;
      views.push({
        ...sessionView(session),
        dataEncryptionKey: member.dataEncryptionKey,
        shared: { ownerName: displayName(owner), role: member.role },
      });
    }
    return views;
  }

  // The owner's session record for a member, or null.
  sharedSession(account, sessionId) {
    for (const [key, members] of this.members) {
      if (!members.has(account.id)) continue;
      const [ownerId, id] = key.split('/');
      if (id !== sessionId) continue;
      const owner = this.store.accounts.get(ownerId);
      return (owner && owner.sessions.get(sessionId)) || null;
    }
    return null;
  }
}

function addSharingRoutes(router, store, authed) {
  const sharing = new Sharing(store);
  store.sharing = sharing;

  const ownSession = (account, id) => {
    const session = account.sessions.get(id);
    if (!session) throw new HttpError(404, 'Session not found');
    return session;
  };
  const shareView = (share) => {
    const view = { id: share.id, token: share.token, role: share.role, createdAt: share.createdAt };
    if (share.label) view.label = share.label;
    return view;
  };

  router.add(
    'GET',
    '/v1/sessions/join/:token',
    authed(({ account, params }) => {
      const share = sharing.shares.get(params.token);
      const owner = share && store.accounts.get(share.ownerId);
      if (!share || !owner || !owner.sessions.has(share.sessionId)) throw new HttpError(404, 'Share link not found');
      return {
        sessionId: share.sessionId,
        isOwner: owner.id === account.id,
        ownerName: displayName(owner),
        role: share.role,
      };
    }),
  );

  router.add(
    'POST',
    '/v1/sessions/join',
    authed(({ account, body }) => {
      const token = requireText(body.token, 'token');
      const wrapped = requireText(body.dataEncryptionKey, 'dataEncryptionKey');
      const share = sharing.shares.get(token);
      const owner = share && store.accounts.get(share.ownerId);
      if (!share || !owner || !owner.sessions.has(share.sessionId)) throw new HttpError(404, 'Share link not found');
      if (owner.id !== account.id) {
        const members = sharing.membersOf(owner.id, share.sessionId);
        const existing = members.get(account.id);
        members.set(account.id, {
          id: existing ? existing.id : newId(),
          accountId: account.id,
          createdAt: existing ? existing.createdAt : now(),
          role: share.role,
          dataEncryptionKey: wrapped,
        });
      }
      return { sessionId: share.sessionId };
    }),
  );

  router.add(
    'GET',
    '/v1/sessions/:id/shares',
    authed(({ account, params }) => {
      ownSession(account, params.id);
      const shares = [...sharing.shares.values()]
        .filter((share) => share.ownerId === account.id && share.sessionId === params.id)
        .map(shareView);
      const members = [...sharing.membersOf(account.id, params.id).values()].map((member) => ({
        id: member.id,
        accountId: member.accountId,
        name: displayName(store.accounts.get(member.accountId) || { profile: {} }),
        createdAt: member.createdAt,
      }));
      return { shares, members };
    }),
  );

  router.add(
    'POST',
    '/v1/sessions/:id/shares',
    authed(({ account, params, body }) => {
      ownSession(account, params.id);
      const role = typeof body.role === 'string' && body.role !== '' ? body.role : 'collaborator';
      const share = {
        id: newId(),
        // Characters that a link must percent-encode, so that clients are held to it.
        token: 'tok/' + nodeCrypto.randomBytes(12).toString('base64url') + '+=',
        role,
        createdAt: now(),
        ownerId: account.id,
        sessionId: params.id,
      };
      if (typeof body.label === 'string' && body.label !== '') share.label = body.label;
      sharing.shares.set(share.token, share);
      return { share: shareView(share) };
    }),
  );

  router.add(
    'DELETE',
    '/v1/sessions/:id/shares/:shareId',
    authed(({ account, params }) => {
      ownSession(account, params.id);
      const share = [...sharing.shares.values()].find(
        (s) => s.id === params.shareId && s.ownerId === account.id && s.sessionId === params.id,
      );
      if (!share) throw new HttpError(404, 'Share link not found');
      sharing.shares.delete(share.token);
      return { success: true };
    }),
  );

  router.add(
    'DELETE',
    '/v1/sessions/:id/members/:userId',
    authed(({ account, params }) => {
      ownSession(account, params.id);
      if (!sharing.membersOf(account.id, params.id).delete(params.userId)) throw new HttpError(404, 'Member not found');
      // The removed member's clients drop the session.
      const member = store.accounts.get(params.userId);
      if (member) member.publish({ t: 'delete-session', sid: params.id });
      return { success: true };
    }),
  );

  router.add(
    'DELETE',
    '/v1/sessions/:id/leave',
    authed(({ account, params }) => {
      for (const [key, members] of sharing.members) {
        if (key.endsWith('/' + params.id) && members.delete(account.id)) return { success: true };
      }
      throw new HttpError(404, 'Session not found');
    }),
  );

  return sharing;
}

module.exports = { addSharingRoutes };
