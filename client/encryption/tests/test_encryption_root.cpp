/*
 * Tests the object that holds an account's keys: from a 32-byte secret it derives a content key
 * pair and an anonymous id, wraps and unwraps data keys, and hands out encryptors for sessions and
 * machines. Fixed expectations come from shared test vectors, and the tests build their own roots,
 * so no sessions or cached values carry over between them. A session has to be initialized before
 * it can be fetched; its first data key then holds until the session is removed. A missing data
 * key selects the legacy encryptor, which works with the account secret itself.
 */
#include "encryption/encoding.h"
#include "encryption/encryption.h"
#include "support/crypto_vectors.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace tandry;
using tandry::testing::vectorAccountSecret;
using tandry::testing::vectorBase64;
using tandry::testing::vectorText;

namespace {

// Builds a new root per call. In a chained call such as vectorRoot()->decryptRaw(...) it lives
// until the end of the full expression, so its result must not depend on the root afterwards.
std::unique_ptr<Encryption> vectorRoot() {
    return Encryption::create(vectorAccountSecret());
}

QByteArray dataKey() {
    return vectorBase64("wrappedDataKey", "dataKey");
}

// Copies the key into an ordinary QByteArray for comparison. nullopt is passed on, so a failed
// unwrap stays distinct from an empty key.
std::optional<QByteArray> plain(const std::optional<SecureBytes>& key) {
    return key ? std::optional(key->toByteArray()) : std::nullopt;
}

} // namespace

class TestEncryptionRoot : public QObject {
    Q_OBJECT
private slots:
    void derivesTheVectorKeysAndId() {
        const auto root = vectorRoot();
        QVERIFY(root);
        // contentDataKey() is the public half of the pair; the secret half is compared next.
        QCOMPARE(encodeBase64(root->contentDataKey()), vectorText("contentKeyPair", "publicKey"));
        QCOMPARE(encodeBase64(root->getContentSecretKey().toByteArray()),
                 vectorText("contentKeyPair", "secretKey"));
        QCOMPARE(root->anonID(), vectorText("analytics", "anonID"));
    }

    // Several random secrets are used because a single fixed id might happen to contain no letter,
    // or no leading zero that a careless conversion would drop.
    void anonIdIsSixteenLowerCaseHexDigits() {
        const QRegularExpression shape("^[0-9a-f]{16}$");
        for (int i = 0; i < 8; ++i)
            QVERIFY(shape.match(Encryption::create(randomBytes(32))->anonID()).hasMatch());
    }

    void refusesASecretOfAnotherLength() {
        // No secret at all and both neighbours of the required 32 bytes: a longer secret is
        // refused too, not cut down.
        for (const qsizetype length : {0, 31, 33})
            QCOMPARE(Encryption::create(QByteArray(length, '\x01')), nullptr);
    }

    void unwrapsTheVectorDataKey() {
        QCOMPARE(plain(vectorRoot()->decryptEncryptionKey(vectorText("wrappedDataKey", "wrapped"))),
                 std::optional(dataKey()));
    }

    void wrappingIsFreshEachTimeAndUnwrapsBack() {
        const auto root = vectorRoot();
        const QByteArray first = root->encryptEncryptionKey(dataKey());
        const QByteArray second = root->encryptEncryptionKey(dataKey());
        // 1 version byte + 32 ephemeral public key + 24 nonce + 32 data key + 16 authentication
        // tag = 105.
        QCOMPARE(first.size(), 105);
        QCOMPARE(first.at(0), '\0');
        // 105 bytes are 35 whole groups of three, so the text has 35 * 4 = 140 letters and needs
        // no padding.
        QCOMPARE(encodeBase64(first).size(), 140);
        QVERIFY(!encodeBase64(first).contains('='));
        // The same key wrapped twice must differ, since a fresh ephemeral key pair and nonce go
        // into each wrapping. Callers cannot compare wrapped keys to see whether the data keys are
        // equal.
        QVERIFY(first != second);
        QCOMPARE(plain(root->decryptEncryptionKey(encodeBase64(first))), std::optional(dataKey()));
        QCOMPARE(plain(root->decryptEncryptionKey(encodeBase64(second))), std::optional(dataKey()));
    }

    void unwrappingFailuresGiveNull_data() {
        QTest::addColumn<QString>("text");
        // A valid wrapped key is the starting point, so the rows derived from it differ from
        // something that opens by just one change.
        QByteArray wrapped = vectorBase64("wrappedDataKey", "wrapped");
        QByteArray otherVersion = wrapped;
        otherVersion[0] = '\x01';
        const auto stranger = Encryption::create(QByteArray(32, '\x42'));
        // The remaining 104 bytes are intact, so the version byte is the sole reason for the
        // refusal.
        QTest::newRow("version byte 1") << encodeBase64(otherVersion);
        // Length and version are correct here; the failure comes from opening with a secret key
        // that does not belong to the recipient.
        QTest::newRow("sealed to another account") << encodeBase64(stranger->encryptEncryptionKey(dataKey()));
        QTest::newRow("truncated") << encodeBase64(wrapped.chopped(1));
        QTest::newRow("over-long") << encodeBase64(wrapped + '\0');
        QTest::newRow("only the version byte") << encodeBase64(QByteArray(1, '\0'));
        QTest::newRow("empty") << QString();
        // "!" is outside the alphabet, so this text fails at base64 decoding, before there are
        // bytes to open.
        QTest::newRow("not base64") << "AN9r!!";
    }
    void unwrappingFailuresGiveNull() {
        QFETCH(QString, text);
        QCOMPARE(vectorRoot()->decryptEncryptionKey(text), std::nullopt);
    }

    void rawValuesUseTheLegacySecretbox() {
        const auto root = vectorRoot();
        const QJsonObject settings{{"theme", "dark"}, {"n", 2}};
        const QString sealed = root->encryptRaw(settings);
        QCOMPARE(root->decryptRaw(sealed), std::optional(QJsonValue(settings)));
        // Opens the text with an encryptor built separately from the account secret. A round trip
        // through the root alone would not show which format and key encryptRaw uses.
        QCOMPARE(
            SecretBoxEncryption::create(vectorAccountSecret())->decrypt({*decodeBase64(sealed)}).value(0),
            std::optional(QJsonValue(settings)));
        QCOMPARE(root->decryptRaw(vectorText("secretboxEnvelope", "envelope")).has_value(), true);
        QCOMPARE(root->decryptRaw(u"%%%"), std::nullopt);
        // A different account secret gives nullopt, not garbage, because a secretbox is
        // authenticated.
        QCOMPARE(Encryption::create(QByteArray(32, '\x42'))->decryptRaw(sealed), std::nullopt);
    }

    void sessionsGetTheirEncryptorOnce() {
        const auto root = vectorRoot();
        const QByteArray otherKey(32, '\x05');
        // Three kinds of entry: a usable data key, none at all, and one that is a byte too short.
        root->initializeSessions({{"aes", SecureBytes(dataKey())},
                                  {"legacy", std::nullopt},
                                  {"short", SecureBytes(QByteArray(31, '\x01'))}});
        const auto aes = root->getSessionEncryption("aes");
        QVERIFY(aes);
        // value_or turns a missing key into an empty one, so the comparison fails with a message
        // instead of reading an empty optional.
        QCOMPARE(root->getSessionDataKey("aes").value_or(SecureBytes()).toByteArray(), dataKey());
        QVERIFY(!root->getSessionDataKey("legacy"));
        // Compares addresses: a legacy session uses the root's own encryptor object, not a second
        // one with the same key.
        QCOMPARE(&root->getSessionEncryption("legacy")->encryptor(), root->legacyEncryption().get());
        // A key of the wrong length leaves the id without a session. It does not fall back to the
        // legacy encryptor, which is reserved for a key that is absent.
        QCOMPARE(root->getSessionEncryption("short"), nullptr);
        QCOMPARE(root->getSessionEncryption("unknown"), nullptr);

        // Initializing a known id again has no effect, even with a different key: the session
        // object and its stored key stay as they were.
        root->initializeSessions({{"aes", SecureBytes(otherKey)}});
        QCOMPARE(root->getSessionEncryption("aes"), aes);
        QCOMPARE(root->getSessionDataKey("aes").value_or(SecureBytes()).toByteArray(), dataKey());
        const QString sealed = aes->encryptRaw(QJsonValue("x"));
        // Opening with the first data key shows that the kept session really encrypts with it,
        // beyond just reporting it.
        QCOMPARE(AES256Encryption::create(dataKey())->decrypt({*decodeBase64(sealed)}).value(0),
                 std::optional(QJsonValue("x")));

        root->removeSessionEncryption("aes");
        QCOMPARE(root->getSessionEncryption("aes"), nullptr);
        QVERIFY(!root->getSessionDataKey("aes"));
        // Removal frees the id, so the same call that was ignored above now takes effect.
        root->initializeSessions({{"aes", SecureBytes(otherKey)}});
        QCOMPARE(root->getSessionDataKey("aes").value_or(SecureBytes()).toByteArray(), otherKey);
    }

    void legacySessionOpensWithTheAccountSecret() {
        const auto root = vectorRoot();
        root->initializeSessions({{"s", std::nullopt}});
        const auto session = root->getSessionEncryption("s");
        // Seals with the account secret directly, without going through the root, so the session
        // is tested on text it did not produce.
        const auto sealByAccount = [](const QJsonValue& value) {
            return encodeBase64(*encryptSecretBox(value, vectorAccountSecret()));
        };
        const QJsonObject metadata{{"path", "/home/me/project"}, {"host", "laptop"}};
        QCOMPARE(session->decryptMetadata(1, sealByAccount(metadata)), std::optional(QJsonValue(metadata)));
        // Uses version 2 because the result for version 1 is now cached and could be returned
        // without opening this envelope.
        QCOMPARE(session->decryptMetadata(2, vectorText("secretboxEnvelope", "envelope")),
                 std::optional(QJsonValue(metadata)));
        const QJsonObject state{{"controlledByUser", false}};
        QCOMPARE(session->decryptAgentState(1, sealByAccount(state)), QJsonValue(state));
        const QJsonObject record{{"role", "user"},
                                 {"content", QJsonObject{{"type", "text"}, {"text", "hi"}}}};
        // A message carries its sealed record in "c" of the content object, beside "t" set to
        // "encrypted"; decryptMessage replaces that wrapper with the opened record.
        const QJsonObject message{{"id", "m1"},
                                  {"seq", 1},
                                  {"createdAt", 2},
                                  {"content", QJsonObject{{"t", "encrypted"}, {"c", sealByAccount(record)}}}};
        QCOMPARE(session->decryptMessage(message)->content, QJsonValue(record));
    }

    void removingASessionDropsItsCachedStates() {
        const auto root = vectorRoot();
        // Both sessions have the same data key and "s" is a beginning of "s2", so just the exact
        // id can tell their cached entries apart.
        root->initializeSessions({{"s", SecureBytes(dataKey())}, {"s2", SecureBytes(dataKey())}});
        const QJsonObject metadata{{"path", "/p"}, {"host", "h"}};
        for (const QString id : {"s", "s2"}) {
            const auto session = root->getSessionEncryption(id);
            // Called for its side effect: a successful decryption stores the result in the cache
            // under the session id and version.
            QVERIFY(session->decryptMetadata(1, session->encryptRaw(metadata)).has_value());
            session->decryptAgentState(1, session->encryptRaw(QJsonObject{}));
        }
        root->removeSessionEncryption("s");
        QCOMPARE(root->cache()->getCachedMetadata("s", 1), std::nullopt);
        QCOMPARE(root->cache()->getCachedAgentState("s", 1), std::nullopt);
        QVERIFY(root->cache()->getCachedMetadata("s2", 1).has_value());
    }

    void machinesGetTheirEncryptorOnce() {
        const auto root = vectorRoot();
        root->initializeMachines({{"m", SecureBytes(dataKey())}, {"old", std::nullopt}});
        const auto machine = root->getMachineEncryption("m");
        QVERIFY(machine);
        // As with sessions, the second key for a known id is ignored and the same object is
        // returned.
        root->initializeMachines({{"m", SecureBytes(QByteArray(32, '\x07'))}});
        QCOMPARE(root->getMachineEncryption("m"), machine);
        const QString sealed = machine->encryptRaw(QJsonObject{{"host", "box"}});
        QCOMPARE(machine->decryptRaw(sealed), std::optional(QJsonValue(QJsonObject{{"host", "box"}})));
        // A machine without a data key opens what the root sealed, so both use the account secret.
        QCOMPARE(root->getMachineEncryption("old")->decryptRaw(root->encryptRaw(QJsonValue(7))),
                 std::optional(QJsonValue(7)));
    }

    void generatedIdsAreVersionFourUuids() {
        const auto root = vectorRoot();
        // The third group must start with the version digit 4, and the fourth with 8, 9, a or b,
        // whose top two bits are the variant bits 10.
        const QRegularExpression shape(
            "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
        const QString first = root->generateId();
        QVERIFY2(shape.match(first).hasMatch(), qPrintable(first));
        QVERIFY(root->generateId() != first);
        // With 16 bytes of FF as random input, the two places that get overwritten stand out: the
        // version digit f becomes 4, and the variant byte ff becomes bf.
        const auto fixed =
            Encryption::create(vectorAccountSecret(), testing::replayRandom(QByteArray(16, '\xff')));
        QCOMPARE(fixed->generateId(), QStringLiteral("ffffffff-ffff-4fff-bfff-ffffffffffff"));
    }
};

QTEST_GUILESS_MAIN(TestEncryptionRoot)
#include "test_encryption_root.moc"
