/*
 * Pins key derivation to known results from the bottom up: HMAC-SHA512 first, then the steps of
 * the key tree, then the box key pair seeded by a derived key and the signing pair seeded by the
 * account secret. A tree node holds a key and a chain code; the chain code leads on to children,
 * and deriveKey walks a whole path and returns the last node's key. Expected values for the tree
 * and the key pairs come from shared vectors, looked up by section name.
 */
#include "encryption/encoding.h"
#include "encryption/key_tree.h"
#include "encryption/nacl_envelopes.h"
#include "support/crypto_vectors.h"

#include <QJsonArray>
#include <QTest>
#include <sodium.h>

using namespace tandry;
using tandry::testing::cryptoVectors;
using tandry::testing::vectorAccountSecret;

class TestKeyTree : public QObject {
    Q_OBJECT
private slots:
    void hmacMeetsRfc4231_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("mac");
        QTest::newRow("case 1") << QByteArray(20, '\x0b') << QByteArray("Hi There")
                                << QByteArray(
                                       "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cde"
                                       "daa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f1702e696c203a126854");
        QTest::newRow("case 2") << QByteArray("Jefe") << QByteArray("what do ya want for nothing?")
                                << QByteArray(
                                       "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea250554"
                                       "9758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737");
        QTest::newRow("case 3") << QByteArray(20, '\xaa') << QByteArray(50, '\xdd')
                                << QByteArray(
                                       "fa73b0089d56a284efb0f0756c890be9b1b5dbdd8ee81a3655f83e33b2279d39"
                                       "bf3e848279a722c806b485a47e67c807b946a337bee8942674278859e13292fb");
        // Not one of the RFC's cases. It covers a zero-length key and message, where HMAC has
        // nothing but its own padding to work on.
        QTest::newRow("empty key and data")
            << QByteArray() << QByteArray()
            << QByteArray("b936cee86c9f87aa5d3c6f2e84cb5a4239a5fe50480a6ec66b70ab5b1f4ac673"
                          "0c6c515421b327ec1d69402e53dfb49ad7381eb067b338fd7b0cb22247225d47");
        // 131 bytes is three over SHA-512's 128-byte block, so the key is replaced by its 64-byte
        // digest before padding.
        QTest::newRow("key longer than a block")
            << QByteArray(131, '\xaa') << QByteArray("Test Using Larger Than Block-Size Key - Hash Key First")
            << QByteArray("80b24263c7c1a3ebb71493c1dd7be8b49b46d1f41b4aeec1121b013783f8f352"
                          "6b56d037e05f2598bd0fd2215d6a1e5295e64f73f63f0aec8b915a985d786598");
    }
    void hmacMeetsRfc4231() {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, mac);
        QCOMPARE(hmac_sha512(key, data).toByteArray().toHex(), mac);
    }

    void longKeysAreHashedFirst() {
        // A key over 128 bytes acts exactly as its SHA-512 digest; one of exactly 128 bytes is used as it is.
        const QByteArray longKey(200, '\x5a');
        unsigned char digest[crypto_hash_sha512_BYTES];
        crypto_hash_sha512(digest, reinterpret_cast<const unsigned char*>(longKey.constData()),
                           longKey.size());
        const QByteArray hashed(reinterpret_cast<const char*>(digest), sizeof digest);
        QCOMPARE(hmac_sha512(longKey, "data").toByteArray(), hmac_sha512(hashed, "data").toByteArray());
        // The two keys compared here differ only in length. The 64-byte one is filled up with
        // zeros to 128, so equal results would mean the second half of the block key was ignored.
        const QByteArray blockKey(128, '\x5a');
        QVERIFY(hmac_sha512(blockKey, "data").toByteArray() !=
                hmac_sha512(QByteArray(64, '\x5a'), "data").toByteArray());
    }

    void everyStepMatchesTheVectors_data() {
        QTest::addColumn<QString>("section");
        QTest::newRow("content key pair") << "contentKeyPair";
        QTest::newRow("analytics id") << "analytics";
    }
    void everyStepMatchesTheVectors() {
        QFETCH(QString, section);
        const QJsonObject vector = cryptoVectors().value(section).toObject();
        const QByteArray secret = vectorAccountSecret();
        const QString usage = vector.value("usage").toString();
        const QJsonArray steps = vector.value("steps").toArray();
        QStringList path;
        for (const QJsonValue& element : vector.value("path").toArray())
            path.append(element.toString());
        // The steps include the root, so a path of one element has two. The check also keeps
        // path[i - 1] within range in the loop.
        QCOMPARE(steps.size(), path.size() + 1);

        KeyTreeNode node = deriveSecretKeyTreeRoot(secret, usage);
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QJsonObject step = steps[i].toObject();
            if (i > 0) {
                QCOMPARE(step.value("element").toString(), path[i - 1]);
                // Only the chain code is handed down; node.key is an output compared below and
                // does not feed the next step.
                node = deriveSecretKeyTreeChild(node.chainCode.view(), path[i - 1]);
            }
            QCOMPARE(node.key.toByteArray().toHex(), step.value("key").toString().toLatin1());
            QCOMPARE(node.chainCode.toByteArray().toHex(), step.value("chainCode").toString().toLatin1());
            // deriveKey over the first i elements lands on the same node.
            QCOMPARE(deriveKey(secret, usage, path.first(i)).toByteArray(), node.key.toByteArray());
        }
    }

    void contentKeyPairComesFromTheDerivedSeed() {
        const QByteArray seed = deriveKey(vectorAccountSecret(), "Sunvel EnCoder", {"content"}).toByteArray();
        QCOMPARE(seed, testing::vectorHex("contentKeyPair", "seed"));
        const auto pair = boxKeyPairFromSeed(seed);
        QVERIFY(pair.has_value());
        QCOMPARE(encodeBase64(pair->publicKey), testing::vectorText("contentKeyPair", "publicKey"));
        QCOMPARE(encodeBase64(pair->secretKey.view()), testing::vectorText("contentKeyPair", "secretKey"));
        // A seed one byte short of 32 yields no pair instead of being padded.
        QVERIFY(!boxKeyPairFromSeed(seed.first(31)).has_value());
    }

    void changingAnyInputChangesTheKey() {
        const QByteArray secret = vectorAccountSecret();
        const QByteArray base = deriveKey(secret, "Sunvel Coder", {"analytics"}).toByteArray();
        QCOMPARE(deriveKey(secret, "Sunvel Coder", {"analytics"}).toByteArray(), base);
        // Each of these three lines changes one thing against base: one more path element, another
        // usage text, or an element one letter shorter.
        QVERIFY(deriveKey(secret, "Sunvel Coder", {"analytics", "id"}).toByteArray() != base);
        QVERIFY(deriveKey(secret, "Sunvel EnCoder", {"analytics"}).toByteArray() != base);
        QVERIFY(deriveKey(secret, "Sunvel Coder", {"analytic"}).toByteArray() != base);
        // With no path elements there is no child step, so the root's own key comes back.
        QCOMPARE(deriveKey(secret, "Sunvel Coder", {}).toByteArray(),
                 deriveSecretKeyTreeRoot(secret, "Sunvel Coder").key.toByteArray());
    }

    void childStepIsOneHmacOverZeroAndTheElement() {
        const QByteArray chainCode(32, '\x07');
        const KeyTreeNode child = deriveSecretKeyTreeChild(chainCode, QString::fromUtf8("wörld"));
        // The length is given because the literal begins with a zero byte, at which a plain C
        // string would end. The 7 bytes are that zero, w, two bytes for the UTF-8 ö, then r, l and
        // d.
        const QByteArray mac = hmac_sha512(chainCode, QByteArray("\0w\xc3\xb6rld", 7)).toByteArray();
        // The 64-byte MAC splits in half: bytes 0 to 31 are the key, bytes 32 to 63 the chain
        // code.
        QCOMPARE(child.key.toByteArray(), mac.first(32));
        QCOMPARE(child.chainCode.toByteArray(), mac.sliced(32));
    }

    void authKeySignsTheChallengeLikeTheVectors() {
        // The login key pair is seeded by the account secret itself.
        const QByteArray secret = vectorAccountSecret();
        unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
        unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
        // sodium_init returns 0 the first time and 1 when the library is already initialised; only
        // a negative value is a failure.
        QCOMPARE(sodium_init() >= 0, true);
        // The call reads 32 seed bytes through a bare pointer, so secret must hold at least that
        // many.
        crypto_sign_seed_keypair(publicKey, secretKey,
                                 reinterpret_cast<const unsigned char*>(secret.constData()));
        QCOMPARE(encodeBase64(QByteArrayView(publicKey, sizeof publicKey)),
                 testing::vectorText("authChallenge", "publicKey"));
        const QByteArray challenge = testing::vectorBase64("authChallenge", "challenge");
        unsigned char signature[crypto_sign_BYTES];
        // Ed25519 signing takes no random input, so the same key and challenge give the same 64
        // bytes and can be matched against a stored signature. The null argument declines the
        // length, which is fixed.
        crypto_sign_detached(signature, nullptr,
                             reinterpret_cast<const unsigned char*>(challenge.constData()), challenge.size(),
                             secretKey);
        QCOMPARE(encodeBase64(QByteArrayView(signature, sizeof signature)),
                 testing::vectorText("authChallenge", "signature"));
    }
};

QTEST_GUILESS_MAIN(TestKeyTree)
#include "test_key_tree.moc"
