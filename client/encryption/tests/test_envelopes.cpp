/*
 * Tests the three envelope formats, AES-GCM with a version byte, secretbox and box, at two levels:
 * the seal and open functions on raw bytes, and the Encryptor classes on lists of JSON values.
 * Stored vectors fix the byte layout, and replayed randomness makes sealing repeatable so that
 * whole envelopes can be compared. Other tests use fresh randomness and check round trips, lengths
 * and refusals. Failure follows one convention throughout: nullopt for a value that cannot be
 * sealed or opened, and a null pointer from create when the key has a wrong length.
 */
#include "encryption/aes_gcm.h"
#include "encryption/encoding.h"
#include "encryption/encryptors.h"
#include "encryption/json.h"
#include "encryption/key_tree.h"
#include "encryption/nacl_envelopes.h"
#include "support/crypto_vectors.h"

#include <QJsonObject>
#include <QTest>
#include <sodium.h>

using namespace tandry;
using tandry::testing::replayRandom;
using tandry::testing::vectorAccountSecret;
using tandry::testing::vectorBase64;
using tandry::testing::vectorText;

namespace {

// Belongs to the same vector pair as contentPublicKey(), so what is sealed to that key opens with
// this one.
QByteArray contentSecretKey() {
    return vectorBase64("contentKeyPair", "secretKey");
}

QByteArray contentPublicKey() {
    return vectorBase64("contentKeyPair", "publicKey");
}

QByteArray aesKey() {
    return vectorBase64("aesEnvelope", "key");
}

// Expected values are compared as parsed JSON, so member order and spacing in the vector text make
// no difference.
QJsonValue parsed(const QString& json) {
    return parseJson(json.toUtf8()).value();
}

// Every way an envelope can be cut short or padded out, for a valid one.
QList<QByteArray> damagedCopies(const QByteArray& envelope) {
    // In order: nothing, the first byte alone, half, one byte short, one zero byte too many, and
    // the envelope twice. first(1) requires a non-empty envelope.
    return {QByteArray(),        envelope.first(1), envelope.first(envelope.size() / 2),
            envelope.chopped(1), envelope + '\0',   envelope + envelope};
}

} // namespace

class TestEnvelopes : public QObject {
    Q_OBJECT
private slots:
    void opensTheVectorEnvelopes() {
        const auto aes = AES256Encryption::create(aesKey());
        // Envelopes go in as a list and results come back in the same order, which is why the two
        // vectors can be checked by index.
        const QList<std::optional<QJsonValue>> opened = aes->decrypt(
            {vectorBase64("aesEnvelope", "envelope"), vectorBase64("aesEnvelopeString", "envelope")});
        QCOMPARE(opened.value(0), std::optional(parsed(vectorText("aesEnvelope", "plaintext"))));
        QCOMPARE(opened.value(1), std::optional(QJsonValue("Hello, World!")));

        const auto secretbox = SecretBoxEncryption::create(vectorAccountSecret());
        QCOMPARE(secretbox->decrypt({vectorBase64("secretboxEnvelope", "envelope")}).value(0),
                 std::optional(parsed(vectorText("secretboxEnvelope", "plaintext"))));

        QCOMPARE(decryptBox(vectorBase64("boxEnvelope", "envelope"), contentSecretKey())->toByteArray(),
                 vectorBase64("boxEnvelope", "plaintext"));
    }

    void sealingWithTheVectorNoncesReproducesTheirBytes() {
        // replayRandom hands out these bytes where random ones would be drawn, so the nonce is
        // known and the sealed bytes can be compared in full.
        const QByteArray aesNonce = vectorBase64("aesEnvelope", "nonce");
        QCOMPARE(sealAesEnvelope(vectorText("aesEnvelope", "plaintext").toUtf8(), aesKey(),
                                 replayRandom(aesNonce)),
                 std::optional(vectorBase64("aesEnvelope", "envelope")));
        // The string vector used the same nonce; through the encryptor the JSON text is ours.
        const auto aes = AES256Encryption::create(aesKey(), replayRandom(aesNonce));
        // The encryptor writes the JSON text itself, so matching the vector also requires the same
        // serialization of the string, including its quotes.
        const QByteArray stringEnvelope = aes->encrypt({QJsonValue("Hello, World!")}).value(0);
        QCOMPARE(stringEnvelope, vectorBase64("aesEnvelopeString", "envelope"));
        // 44 bytes need 15 groups of three, the last one padded, and so 15 * 4 = 60 letters. The
        // 44 are 1 version byte + 12 nonce + 15 text with quotes + 16 tag.
        QCOMPARE(encodeBase64(stringEnvelope).size(), 60);
        QCOMPARE(stringEnvelope.size(), 44);

        // The secretbox function gets the vector's plaintext as it stands, so JSON serialization
        // plays no part in this comparison.
        QCOMPARE(sealSecretBox(vectorText("secretboxEnvelope", "plaintext").toUtf8(), vectorAccountSecret(),
                               replayRandom(vectorBase64("secretboxEnvelope", "nonce"))),
                 std::optional(vectorBase64("secretboxEnvelope", "envelope")));
    }

    void boxEnvelopeLayoutMatchesTheVector() {
        // The vectors give the ephemeral public key, not its secret. A box computed from the recipient's side
        // (ephemeral public key + recipient secret) is byte for byte the one the sender made, which checks
        // the layout: ephemeral public key, nonce, then crypto_box_easy's output.
        const QByteArray envelope = vectorBase64("boxEnvelope", "envelope");
        const QByteArray ephemeralPublic = envelope.first(32);
        const QByteArray nonce = envelope.sliced(32, 24);
        // Both vectors were made with the same ephemeral key, which allows ephemeralPublic to be
        // used again for the wrapped key below.
        QCOMPARE(ephemeralPublic, vectorBase64("wrappedDataKey", "ephemeralPublicKey"));
        // The shared key of a box is the same from either side of the pair, so the recipient's
        // secret can stand in for the sender's. 56 is the 32-byte key plus the 24-byte nonce.
        QCOMPARE(
            boxSeal(vectorBase64("boxEnvelope", "plaintext"), nonce, ephemeralPublic, contentSecretKey()),
            std::optional(envelope.sliced(56)));

        // The wrapped data key is the version byte followed by the same layout.
        const QByteArray wrapped = vectorBase64("wrappedDataKey", "wrapped");
        QCOMPARE(wrapped.size(), 105);
        // The version byte moves each offset by one: the nonce starts at 1 + 32 = 33 and the box
        // at 33 + 24 = 57.
        QCOMPARE(wrapped.sliced(33, 24), vectorBase64("wrappedDataKey", "nonce"));
        QCOMPARE(boxSeal(vectorBase64("wrappedDataKey", "dataKey"), wrapped.sliced(33, 24), ephemeralPublic,
                         contentSecretKey()),
                 std::optional(wrapped.sliced(57)));
    }

    void encryptBoxDrawsTheKeyPairThenTheNonce() {
        const QByteArray ephemeralSecret(32, '\x11');
        const QByteArray nonce(24, '\x22');
        const QByteArray plaintext = vectorAccountSecret();
        // The replayed bytes are consumed in sequence: 32 for the ephemeral secret, then 24 for
        // the nonce. Drawing them in the other order would put bytes of 11 where the nonce is
        // expected.
        const auto envelope =
            encryptBox(plaintext, contentPublicKey(), replayRandom(ephemeralSecret + nonce));
        QVERIFY(envelope.has_value());
        unsigned char expectedPublic[32];
        // Derives the public key with libsodium directly, so the first 32 bytes are checked
        // without using the code under test.
        crypto_scalarmult_base(expectedPublic,
                               reinterpret_cast<const unsigned char*>(ephemeralSecret.constData()));
        QCOMPARE(envelope->first(32), QByteArray(reinterpret_cast<const char*>(expectedPublic), 32));
        QCOMPARE(envelope->sliced(32, 24), nonce);
        QCOMPARE(envelope->sliced(56),
                 boxSeal(plaintext, nonce, contentPublicKey(), ephemeralSecret).value());
        QCOMPARE(decryptBox(*envelope, contentSecretKey())->toByteArray(), plaintext);
    }

    void envelopeLengths() {
        const QByteArray key(32, '\x01');
        // 1 version byte + 12 nonce + 15 text + 16 tag = 44. The next line has no text, which
        // leaves the overhead of 29.
        QCOMPARE(sealAesEnvelope(QByteArray(15, 'x'), key)->size(), 44);
        QCOMPARE(sealAesEnvelope(QByteArray(), key)->size(), 29);
        // 32 ephemeral public key + 24 nonce + 32 text + 16 tag = 104; with empty text the
        // overhead of 72 is left.
        QCOMPARE(encryptBox(key, contentPublicKey())->size(), 104);
        QCOMPARE(encryptBox(QByteArray(), contentPublicKey())->size(), 72);
        // A secretbox stores no public key and no version byte: 24 nonce + 10 text + 16 tag = 50.
        QCOMPARE(sealSecretBox(QByteArray(10, 'x'), key)->size(), 50);
    }

    void everyEncryptorRoundTripsWithFreshRandomness_data() {
        // The columns hold the base class, so one test body serves the three encryptors. QTest
        // keeps column values by copy, which a shared pointer allows.
        QTest::addColumn<std::shared_ptr<Encryptor>>("encryptor");
        QTest::addColumn<std::shared_ptr<Encryptor>>("stranger");
        const QByteArray key(32, '\x01');
        const QByteArray other(32, '\x02');
        QTest::newRow("aes") << std::shared_ptr<Encryptor>(AES256Encryption::create(key))
                             << std::shared_ptr<Encryptor>(AES256Encryption::create(other));
        QTest::newRow("secretbox") << std::shared_ptr<Encryptor>(SecretBoxEncryption::create(key))
                                   << std::shared_ptr<Encryptor>(SecretBoxEncryption::create(other));
        QTest::newRow("box") << std::shared_ptr<Encryptor>(BoxEncryption::create(key))
                             << std::shared_ptr<Encryptor>(BoxEncryption::create(other));
    }
    void everyEncryptorRoundTripsWithFreshRandomness() {
        QFETCH(std::shared_ptr<Encryptor>, encryptor);
        QFETCH(std::shared_ptr<Encryptor>, stranger);
        // The values cover an object with non-ASCII text, a string, a fraction and false. The last
        // must come back as a value, not be taken for a failure.
        const QList<QJsonValue> values = {QJsonObject{{"text", QString::fromUtf8("héllo ✓")}, {"n", 3}},
                                          QJsonValue("Hello, World!"), QJsonValue(42.5), QJsonValue(false)};
        const QList<QByteArray> first = encryptor->encrypt(values);
        const QList<QByteArray> second = encryptor->encrypt(values);
        QCOMPARE(first.size(), values.size());
        // Sealing the same value twice must give different bytes, since a new nonce is drawn for
        // each envelope.
        for (qsizetype i = 0; i < values.size(); ++i)
            QVERIFY(first[i] != second[i]);
        for (const auto& sealed : {first, second}) {
            const auto opened = encryptor->decrypt(sealed);
            QCOMPARE(opened.size(), values.size());
            for (qsizetype i = 0; i < values.size(); ++i)
                QCOMPARE(opened[i], std::optional(values[i]));
        }
        // The stranger has the same format but another key, so the layout is right and the refusal
        // comes from authentication.
        for (const auto& opened : stranger->decrypt(first))
            QCOMPARE(opened, std::nullopt);
    }

    // Qt Test finds data functions by name, so this one forwards to the rows of the round-trip
    // test and runs against the same three encryptors.
    void oneBadItemIsNullAtItsOwnPosition_data() { everyEncryptorRoundTripsWithFreshRandomness_data(); }
    void oneBadItemIsNullAtItsOwnPosition() {
        QFETCH(std::shared_ptr<Encryptor>, encryptor);
        QFETCH(std::shared_ptr<Encryptor>, stranger);
        const QList<QByteArray> good = encryptor->encrypt({QJsonValue(1), QJsonValue(2)});
        // The damaged copies are joined by an envelope that is whole but sealed under another key.
        for (const QByteArray& bad : damagedCopies(good[0]) + stranger->encrypt({QJsonValue(9)})) {
            // The bad item stands between two good ones with different values, so a result that
            // was dropped or shifted would show up at index 1 or 2.
            const auto opened = encryptor->decrypt({good[0], bad, good[1]});
            QCOMPARE(opened.size(), 3);
            QCOMPARE(opened[0], std::optional(QJsonValue(1)));
            QCOMPARE(opened[1], std::nullopt);
            QCOMPARE(opened[2], std::optional(QJsonValue(2)));
        }
    }

    void aesVersionByteIsChecked() {
        QByteArray envelope = vectorBase64("aesEnvelopeString", "envelope");
        envelope[0] = '\x01';
        // The tag covers what follows byte 0, so a changed version is caught by comparing that
        // byte, not by the GCM check.
        QCOMPARE(openAesEnvelope(envelope, aesKey()), std::nullopt);
        // Byte 0 alone decides: a different version is not opened even though the rest is intact.
        QCOMPARE(aesGcmOpen(envelope.sliced(1), aesKey()).has_value(), true);
    }

    void aesPlaintextThatIsNoValueGivesNull_data() {
        QTest::addColumn<QByteArray>("plaintext");
        QTest::addColumn<std::optional<QJsonValue>>("expected");
        // An empty optional as the expected value means that decryption counts as failed, even
        // though the envelope itself opens.
        QTest::newRow("empty") << QByteArray() << std::optional<QJsonValue>();
        QTest::newRow("only white space") << QByteArray(" \n\t ") << std::optional<QJsonValue>();
        QTest::newRow("not JSON") << QByteArray("{role:") << std::optional<QJsonValue>();
        // Text left over after the first complete value makes the whole plaintext invalid.
        QTest::newRow("two values") << QByteArray("1 2") << std::optional<QJsonValue>();
        QTest::newRow("padded JSON") << QByteArray("\n {\"a\":1} \n")
                                     << std::optional(QJsonValue(QJsonObject{{"a", 1}}));
        // The three bytes EF BB BF are skipped before parsing, so the string after them is read
        // normally.
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf\"x\"") << std::optional(QJsonValue("x"));
        // JSON null is a real value and comes back as a filled optional, unlike the rows where
        // nothing could be parsed.
        QTest::newRow("JSON null") << QByteArray("null") << std::optional(QJsonValue(QJsonValue::Null));
    }
    void aesPlaintextThatIsNoValueGivesNull() {
        QFETCH(QByteArray, plaintext);
        QFETCH(std::optional<QJsonValue>, expected);
        const auto aes = AES256Encryption::create(aesKey());
        // Seals raw bytes with the low-level function, because encrypt() takes JSON values and
        // could not produce these broken texts.
        QCOMPARE(aes->decrypt({sealAesEnvelope(plaintext, aesKey()).value()}).value(0), expected);
    }

    void wrongKeyLengthsAreRefusedBeforeAnyCall() {
        const QByteArray envelope(200, '\0');
        // 16 bytes would be a legitimate AES-128 key, and 64 is twice the needed length. Neither
        // is accepted, stretched or cut: the keys here are exactly 32 bytes.
        for (const qsizetype length : {0, 16, 31, 33, 64}) {
            const QByteArray key(length, '\x01');
            QCOMPARE(AES256Encryption::create(key), nullptr);
            QCOMPARE(SecretBoxEncryption::create(key), nullptr);
            QCOMPARE(BoxEncryption::create(key), nullptr);
            QCOMPARE(encryptBox("x", key), std::nullopt);
            QCOMPARE(decryptBox(envelope, key), std::nullopt);
            QCOMPARE(sealSecretBox("x", key), std::nullopt);
            QCOMPARE(openSecretBox(envelope, key), std::nullopt);
            QCOMPARE(sealAesEnvelope("x", key), std::nullopt);
            QCOMPARE(openAesEnvelope(envelope, key), std::nullopt);
        }
        // A box nonce has 24 bytes; with one byte less, sealing is refused although both keys are
        // valid.
        QCOMPARE(boxSeal("x", QByteArray(23, '\0'), contentPublicKey(), contentSecretKey()), std::nullopt);
        // GCM as such permits other nonce lengths, but the format fixes 12 bytes, so 16 is refused
        // here.
        QCOMPARE(aesGcmSeal("x", aesKey(), QByteArray(16, '\0')), std::nullopt);
    }

    void envelopesShorterThanTheirOverheadGiveNull() {
        // 72 is the overhead of a box, so no length in this loop can hold one. The other formats
        // need less, 40 bytes for secretbox and 29 for AES, so their longer inputs get past the
        // length limit and fail authentication instead.
        for (qsizetype length = 0; length < 72; ++length) {
            const QByteArray shortEnvelope(length, '\0');
            QCOMPARE(decryptBox(shortEnvelope, contentSecretKey()), std::nullopt);
            QCOMPARE(openSecretBox(shortEnvelope, vectorAccountSecret()), std::nullopt);
            QCOMPARE(openAesEnvelope(shortEnvelope, aesKey()), std::nullopt);
        }
    }

    void aesTextFormsRoundTripAndRefuseTampering() {
        const QString key = encodeBase64(aesKey());
        const auto sealed = encryptAESGCMString("\"Hello, World!\"", key);
        QVERIFY(sealed.has_value());
        // 12 nonce + 15 text + 16 tag = 43, one less than the AES envelope of the same text. The
        // text forms and the envelopes are therefore not interchangeable.
        QCOMPARE(decodeBase64(*sealed)->size(), 43); // no version byte
        QCOMPARE(decryptAESGCMString(*sealed, key), std::optional<QString>("\"Hello, World!\""));
        // Decryption trims white space at both ends, so the text form does not return padded input
        // exactly as it was given.
        QCOMPARE(decryptAESGCMString(*encryptAESGCMString("  padded \n", key), key),
                 std::optional<QString>("padded"));

        QByteArray tampered = decodeBase64(*sealed).value();
        // Byte 20 lies behind the 12-byte nonce, within the 15 encrypted text bytes at 12 to 26.
        // Flipping a single bit there must be enough to fail the tag.
        tampered[20] = char(tampered[20] ^ 1);
        QCOMPARE(decryptAESGCMString(encodeBase64(tampered), key), std::nullopt);
        QCOMPARE(decryptAESGCMString(*sealed, encodeBase64(QByteArray(32, '\x09'))), std::nullopt);
        QCOMPARE(decryptAESGCMString("not base64!", key), std::nullopt);
        // "AAAA" is valid base64 but decodes to three bytes, so it is refused as a key for its
        // length.
        QCOMPARE(encryptAESGCMString("x", "AAAA"), std::nullopt);

        const auto bytes = encryptAESGCM("Hello, World!", key);
        QVERIFY(bytes.has_value());
        // The byte form gives back the content without a JSON step, so this text needs no quotes.
        QCOMPARE(decryptAESGCM(*bytes, key), std::optional<QByteArray>("Hello, World!"));
        // Too short to hold even the 28 bytes of nonce and tag.
        QCOMPARE(decryptAESGCM(QByteArray("AAAA"), key), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestEnvelopes)
#include "test_envelopes.moc"
