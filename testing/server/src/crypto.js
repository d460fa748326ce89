'use strict';
// The companion's and server's cryptography, written against tweetnacl and node:crypto so that it
// stays independent of the client's libsodium/OpenSSL code: a format fault on either side fails a test.

const nodeCrypto = require('node:crypto');
const nacl = require('tweetnacl');

const CONTENT_USAGE = 'Sunvel EnCoder';
const ANALYTICS_USAGE = 'Sunvel Coder';

function randomBytes(n) {
  return new Uint8Array(nodeCrypto.randomBytes(n));
}

function toBase64(bytes) {
  return Buffer.from(bytes).toString('base64');
}

function toBase64Url(bytes) {
  return Buffer.from(bytes).toString('base64url');
}

// Strict enough for test input: standard or url alphabet, padding optional.
function fromBase64(text) {
  if (typeof text !== 'string' || !/^[A-Za-z0-9+/_-]*={0,2}$/.test(text.replace(/\s+/g, ''))) {
    throw new Error('invalid base64');
  }
  const normal = text.replace(/\s+/g, '').replace(/-/g, '+').replace(/_/g, '/');
  return new Uint8Array(Buffer.from(normal, 'base64'));
}

function hmacSha512(key, data) {
  return new Uint8Array(nodeCrypto.createHmac('sha512', Buffer.from(key)).update(Buffer.from(data)).digest());
}

function deriveRoot(seed, usage) {
  const out = hmacSha512(Buffer.from(usage + ' Master Seed', 'utf8'), seed);
  return { key: out.slice(0, 32), chainCode: out.slice(32) };
}

function deriveChild(chainCode, element) {
  const data = Buffer.concat([Buffer.from([0]), Buffer.from(element, 'utf8')]);
  const out = hmacSha512(chainCode, data);
  return { key: out.slice(0, 32), chainCode: out.slice(32) };
}

function deriveKey(seed, usage, path) {
  let node = deriveRoot(seed, usage);
  for (const element of path) node = deriveChild(node.chainCode, element);
  return node.key;
}

// The account's content key pair: an X25519 pair seeded from the key tree (crypto_box_seed_keypair
// hashes the seed with SHA-512 and keeps the first 32 bytes as the secret key).
function contentKeyPair(secret) {
  const seed = deriveKey(secret, CONTENT_USAGE, ['content']);
  const secretKey = new Uint8Array(nodeCrypto.createHash('sha512').update(Buffer.from(seed)).digest()).slice(0, 32);
  const pair = nacl.box.keyPair.fromSecretKey(secretKey);
  return { publicKey: pair.publicKey, secretKey: pair.secretKey };
}

function anonId(secret) {
  return Buffer.from(deriveKey(secret, ANALYTICS_USAGE, ['analytics', 'id'])).toString('hex').slice(0, 16);
}

function signingKeyPair(secret) {
  return nacl.sign.keyPair.fromSeed(secret);
}

function verifySignature(message, signature, publicKey) {
  if (signature.length !== 64 || publicKey.length !== 32) return false;
  return nacl.sign.detached.verify(message, signature, publicKey);
}

// Box envelope: ephemeral public key | nonce | authenticator + ciphertext.
function sealBox(plaintext, recipientPublicKey, fixed = {}) {
  const ephemeral = fixed.ephemeralSecretKey
    ? nacl.box.keyPair.fromSecretKey(fixed.ephemeralSecretKey)
    : nacl.box.keyPair();
  const nonce = fixed.nonce || randomBytes(24);
  const sealed = nacl.box(plaintext, nonce, recipientPublicKey, ephemeral.secretKey);
  return Buffer.concat([Buffer.from(ephemeral.publicKey), Buffer.from(nonce), Buffer.from(sealed)]);
}

function openBox(envelope, recipientSecretKey) {
  if (envelope.length < 32 + 24 + 16) return null;
  const bytes = new Uint8Array(envelope);
  const opened = nacl.box.open(bytes.slice(56), bytes.slice(32, 56), bytes.slice(0, 32), recipientSecretKey);
  return opened ? new Uint8Array(opened) : null;
}

// Wrapped data key: version 0x00 then the box of the 32 key bytes.
function wrapDataKey(dataKey, contentPublicKey) {
  return Buffer.concat([Buffer.from([0]), sealBox(dataKey, contentPublicKey)]);
}

function unwrapDataKey(wrapped, contentSecretKey) {
  if (wrapped.length < 1 || wrapped[0] !== 0) return null;
  return openBox(wrapped.slice(1), contentSecretKey);
}

function sealSecretBox(value, key) {
  const nonce = randomBytes(24);
  const sealed = nacl.secretbox(Buffer.from(JSON.stringify(value), 'utf8'), nonce, key);
  return Buffer.concat([Buffer.from(nonce), Buffer.from(sealed)]);
}

function openSecretBox(envelope, key) {
  if (envelope.length < 24 + 16) return null;
  const bytes = new Uint8Array(envelope);
  const opened = nacl.secretbox.open(bytes.slice(24), bytes.slice(0, 24), key);
  if (!opened) return null;
  try {
    return JSON.parse(Buffer.from(opened).toString('utf8'));
  } catch {
    return null;
  }
}

// AES data envelope: 0x00 | 12-byte nonce | ciphertext | 16-byte tag.
function sealAes(value, dataKey, nonce = randomBytes(12)) {
  const cipher = nodeCrypto.createCipheriv('aes-256-gcm', Buffer.from(dataKey), Buffer.from(nonce));
  const body = Buffer.concat([cipher.update(JSON.stringify(value), 'utf8'), cipher.final()]);
  return Buffer.concat([Buffer.from([0]), Buffer.from(nonce), body, cipher.getAuthTag()]);
}

function openAes(envelope, dataKey) {
  if (envelope.length < 1 + 12 + 16 || envelope[0] !== 0) return null;
  try {
    const bytes = Buffer.from(envelope);
    const decipher = nodeCrypto.createDecipheriv('aes-256-gcm', Buffer.from(dataKey), bytes.subarray(1, 13));
    decipher.setAuthTag(bytes.subarray(bytes.length - 16));
    const plain = Buffer.concat([decipher.update(bytes.subarray(13, bytes.length - 16)), decipher.final()]);
    const text = plain.toString('utf8').trim();
    return text ? JSON.parse(text) : null;
  } catch {
    return null;
  }
}

// The encryptor of one session or machine: AES under its data key, or the legacy secretbox under the
// account secret when it has none. Values travel as standard base64.
function encryptorFor(dataKey, accountSecret) {
  if (dataKey) {
    return {
      seal: (value) => toBase64(sealAes(value, dataKey)),
      open: (text) => safeOpen(text, (bytes) => openAes(bytes, dataKey)),
    };
  }
  if (!accountSecret) throw new Error('a record without a data key needs the account secret');
  return {
    seal: (value) => toBase64(sealSecretBox(value, accountSecret)),
    open: (text) => safeOpen(text, (bytes) => openSecretBox(bytes, accountSecret)),
  };
}

function safeOpen(text, open) {
  try {
    return open(fromBase64(text));
  } catch {
    return null;
  }
}

module.exports = {
  randomBytes,
  toBase64,
  toBase64Url,
  fromBase64,
  hmacSha512,
  deriveKey,
  contentKeyPair,
  anonId,
  signingKeyPair,
  verifySignature,
  sealBox,
  openBox,
  wrapDataKey,
  unwrapDataKey,
  sealSecretBox,
  openSecretBox,
  sealAes,
  openAes,
  encryptorFor,
};
