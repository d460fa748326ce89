'use strict';
// The companion's cryptography against the shared vectors made by an independent implementation.
const test = require('node:test');
const assert = require('node:assert/strict');
const c = require('../src/crypto');
const v = require('./crypto-vectors.json');

const secret = Buffer.from(v.accountSecret.hex, 'hex');
const hex = (bytes) => Buffer.from(bytes).toString('hex');

test('key tree', async (t) => {
  await t.test('every step of both branches matches', () => {
    for (const branch of [v.contentKeyPair, v.analytics]) {
      for (let depth = 0; depth < branch.steps.length; depth += 1) {
        const key = c.deriveKey(secret, branch.usage, branch.path.slice(0, depth));
        assert.equal(hex(key), branch.steps[depth].key, `${branch.usage} depth ${depth}`);
      }
    }
  });

  await t.test('content key pair, analytics id, signing key and stored secret', () => {
    const pair = c.contentKeyPair(secret);
    assert.equal(c.toBase64(pair.publicKey), v.contentKeyPair.publicKey);
    assert.equal(c.toBase64(pair.secretKey), v.contentKeyPair.secretKey);
    assert.equal(c.anonId(secret), v.analytics.anonID);
    assert.equal(c.toBase64(c.signingKeyPair(secret).publicKey), v.authChallenge.publicKey);
    assert.equal(c.toBase64Url(secret), v.accountSecret.base64url);
  });

  await t.test('the login signature vector verifies, a changed challenge does not', () => {
    const challenge = c.fromBase64(v.authChallenge.challenge);
    const signature = c.fromBase64(v.authChallenge.signature);
    const publicKey = c.fromBase64(v.authChallenge.publicKey);
    assert.equal(c.verifySignature(challenge, signature, publicKey), true);
    challenge[0] ^= 1;
    assert.equal(c.verifySignature(challenge, signature, publicKey), false);
  });
});

test('envelopes', async (t) => {
  const contentSecret = c.contentKeyPair(secret).secretKey;
  const dataKey = c.fromBase64(v.aesEnvelope.key);

  await t.test('the vectors open', () => {
    assert.equal(c.toBase64(c.unwrapDataKey(c.fromBase64(v.wrappedDataKey.wrapped), contentSecret)), v.wrappedDataKey.dataKey);
    assert.deepEqual(c.openAes(c.fromBase64(v.aesEnvelope.envelope), dataKey), JSON.parse(v.aesEnvelope.plaintext));
    assert.equal(c.openAes(c.fromBase64(v.aesEnvelopeString.envelope), dataKey), 'Hello, World!');
    assert.deepEqual(c.openSecretBox(c.fromBase64(v.secretboxEnvelope.envelope), secret), JSON.parse(v.secretboxEnvelope.plaintext));
    assert.equal(c.toBase64(c.openBox(c.fromBase64(v.boxEnvelope.envelope), contentSecret)), v.boxEnvelope.plaintext);
  });

  await t.test('sealing with the vector nonce gives the vector bytes', () => {
    const nonce = c.fromBase64(v.aesEnvelopeString.envelope).slice(1, 13);
    const sealed = c.sealAes('Hello, World!', dataKey, nonce);
    assert.equal(c.toBase64(sealed), v.aesEnvelopeString.envelope);
    assert.equal(sealed.length, v.aesEnvelopeString.length);
  });

  await t.test('wrapped keys are 105 bytes, fresh every time, and open only for their account', () => {
    const pair = c.contentKeyPair(secret);
    const key = c.randomBytes(32);
    const a = c.wrapDataKey(key, pair.publicKey);
    const b = c.wrapDataKey(key, pair.publicKey);
    assert.equal(a.length, 105);
    assert.equal(c.toBase64(a).length, 140);
    assert.notEqual(c.toBase64(a), c.toBase64(b));
    assert.deepEqual(c.unwrapDataKey(b, pair.secretKey), key);
    assert.equal(c.unwrapDataKey(a, c.contentKeyPair(c.randomBytes(32)).secretKey), null);
    const badVersion = Buffer.from(a);
    badVersion[0] = 1;
    assert.equal(c.unwrapDataKey(badVersion, pair.secretKey), null);
  });

  await t.test('what does not open gives null, for every envelope kind', () => {
    const otherKey = c.randomBytes(32);
    const aes = c.sealAes({ a: 1 }, dataKey);
    const flipped = Buffer.from(aes);
    flipped[20] ^= 1;
    const versioned = Buffer.from(aes);
    versioned[0] = 1;
    const cases = [
      ['AES, wrong key', () => c.openAes(aes, otherKey)],
      ['AES, flipped byte', () => c.openAes(flipped, dataKey)],
      ['AES, version 1', () => c.openAes(versioned, dataKey)],
      ['AES, too short', () => c.openAes(aes.subarray(0, 20), dataKey)],
      ['secretbox, wrong key', () => c.openSecretBox(c.sealSecretBox({ a: 1 }, secret), otherKey)],
      ['box, wrong key', () => c.openBox(c.sealBox(dataKey, c.contentKeyPair(secret).publicKey), otherKey)],
      ['encryptor, not base64', () => c.encryptorFor(dataKey, null).open('%%%')],
    ];
    for (const [name, open] of cases) assert.equal(open(), null, name);
  });
});
