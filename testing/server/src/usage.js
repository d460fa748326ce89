'use strict';
// Token and cost usage: rows a test seeds per account through the control API, answered by the usage query.

const { HttpError, requireNumber } = require('./http-util');

function accountOfToken(store, req) {
  const match = /^Bearer (.+)$/.exec(req.headers.authorization || '');
  const account = match ? store.accountForToken(match[1]) : null;
  if (!account) throw new HttpError(401, 'Unauthorized');
  return account;
}

// Adds POST /v1/usage/query to the public router and PUT /control/accounts/:id/usage to the control router.
function installUsage(rest, control, store) {
  const rowsOf = (account) => account.usageRows || [];

  rest.add('POST', '/v1/usage/query', ({ req, body }) => {
    const account = accountOfToken(store, req);
    const startTime = requireNumber(body && body.startTime, 'startTime');
    const endTime = requireNumber(body && body.endTime, 'endTime');
    const groupBy = body.groupBy;
    if (groupBy !== 'hour' && groupBy !== 'day') throw new HttpError(400, 'groupBy must be "hour" or "day"');
    if (account.usageFailure) throw new HttpError(account.usageFailure.status, account.usageFailure.error);
    const usage = rowsOf(account).filter(
      (row) => typeof row.timestamp !== 'number' || (row.timestamp >= startTime && row.timestamp <= endTime),
    );
    return { usage };
  });

  control.add('PUT', '/control/accounts/:id/usage', ({ params, body }) => {
    const account = store.accounts.get(params.id);
    if (!account) throw new HttpError(404, 'Account not found');
    if (!body || !Array.isArray(body.usage)) throw new HttpError(400, 'usage must be a list');
    account.usageRows = body.usage;
    account.usageFailure = body.failure || null;
    return { rows: body.usage.length };
  });
}

module.exports = { installUsage };
