'use strict';
// A small JSON router over node:http, shared by the public REST API and the control API.

const { fromBase64 } = require('./crypto');

const MAX_BODY = 16 * 1024 * 1024;

class HttpError extends Error {
  constructor(status, body) {
    super(typeof body === 'string' ? body : JSON.stringify(body));
    this.status = status;
    this.body = typeof body === 'string' ? { error: body } : body;
  }
}

function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > MAX_BODY) {
        reject(new HttpError(413, 'Body too large'));
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => {
      const text = Buffer.concat(chunks).toString('utf8');
      if (text.trim() === '') return resolve(undefined);
      try {
        resolve(JSON.parse(text));
      } catch {
        reject(new HttpError(400, 'Invalid JSON body'));
      }
    });
    req.on('error', reject);
  });
}

function sendJson(res, status, value) {
  const text = value === undefined ? '' : JSON.stringify(value);
  res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': Buffer.byteLength(text) });
  res.end(text);
}

class Router {
  constructor() {
    this.routes = [];
  }

  // pattern: a path with ":name" segments; each segment is percent-decoded.
  add(method, pattern, handler) {
    const names = [];
    const source = pattern
      .split('/')
      .map((part) => {
        if (part.startsWith(':')) {
          names.push(part.slice(1));
          return '([^/]+)';
        }
        return part.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
      })
      .join('/');
    this.routes.push({ method, regex: new RegExp('^' + source + '$'), names, handler });
  }

  async handle(req, res, extra = {}) {
    const url = new URL(req.url, 'http://localhost');
    let pathMatched = false;
    for (const route of this.routes) {
      const match = route.regex.exec(url.pathname);
      if (!match) continue;
      pathMatched = true;
      if (route.method !== req.method) continue;
      const params = {};
      try {
        route.names.forEach((name, i) => {
          params[name] = decodeURIComponent(match[i + 1]);
        });
        const body = ['POST', 'PUT', 'PATCH', 'DELETE'].includes(req.method) ? await readBody(req) : undefined;
        const result = await route.handler({ req, res, params, query: url.searchParams, body: body ?? {}, ...extra });
        if (!res.writableEnded) {
          if (result && result.status !== undefined && result.json !== undefined) sendJson(res, result.status, result.json);
          else sendJson(res, 200, result === undefined ? { success: true } : result);
        }
      } catch (error) {
        if (res.writableEnded) return;
        if (error instanceof HttpError) sendJson(res, error.status, error.body);
        else if (error instanceof URIError) sendJson(res, 400, { error: 'Invalid path' });
        else {
          process.stderr.write(`stand-in: ${req.method} ${url.pathname} failed: ${error.stack || error}\n`);
          sendJson(res, 500, { error: 'Internal error' });
        }
      }
      return;
    }
    sendJson(res, pathMatched ? 405 : 404, { error: pathMatched ? 'Method not allowed' : 'Not found' });
  }
}

function requireText(value, name) {
  if (typeof value !== 'string' || value === '') throw new HttpError(400, `Missing ${name}`);
  return value;
}

function requireNumber(value, name) {
  if (typeof value !== 'number' || !Number.isFinite(value)) throw new HttpError(400, `Missing ${name}`);
  return value;
}

// A base64 (standard or url) field of a request, optionally of a fixed byte length; 400 otherwise.
function requireBase64(text, name, length) {
  let bytes;
  try {
    bytes = fromBase64(requireText(text, name));
  } catch (error) {
    if (error instanceof HttpError) throw error;
    throw new HttpError(400, `Invalid ${name}`);
  }
  if (length !== undefined && bytes.length !== length) throw new HttpError(400, `${name} must be ${length} bytes`);
  return bytes;
}

module.exports = { Router, HttpError, sendJson, readBody, requireText, requireNumber, requireBase64 };
