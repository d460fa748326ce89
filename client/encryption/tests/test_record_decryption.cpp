/*
 * Checks how sealed records of sessions, machines and artifacts are opened, validated and cached.
 * Session and machine share one cache and one counting encryptor, so a test can tell an answer
 * from the cache from a fresh decryption by whether the counts move. Test data is sealed directly
 * with the same key and leaves the counts alone. The tests also fix what a failure looks like for
 * each kind of record, since some give no value, some null and some an empty object, and not all
 * failures are cached.
 */
#include "encryption/artifact_encryption.h"
#include "encryption/encoding.h"
#include "encryption/encryption.h"
#include "support/crypto_vectors.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace tandry;

namespace {

// Counts the batches and items that reach the real encryptor, to show what the cache spares.
class CountingEncryptor final : public Encryptor {
public:
    explicit CountingEncryptor(std::shared_ptr<const Encryptor> inner)
        : inner_(std::move(inner)) {}
    // Sealing passes through uncounted, so the totals speak of decryption alone.
    QList<QByteArray> encrypt(const QList<QJsonValue>& values) const override {
        return inner_->encrypt(values);
    }
    // Counts the call before passing it on, so an attempt that fails to open is counted like one
    // that succeeds.
    QList<std::optional<QJsonValue>> decrypt(const QList<QByteArray>& envelopes) const override {
        ++batches;
        items += envelopes.size();
        return inner_->decrypt(envelopes);
    }
    // Mutable because decrypt() is const in the interface and still has to count.
    mutable int batches = 0;
    mutable qsizetype items = 0;

private:
    std::shared_ptr<const Encryptor> inner_;
};

// Declaration order is initialization order: the encryptors and the cache must come before the
// session and the machine that take them.
struct Fixture {
    std::shared_ptr<AES256Encryption> aes = AES256Encryption::create(QByteArray(32, '\x03'));
    std::shared_ptr<CountingEncryptor> counting = std::make_shared<CountingEncryptor>(aes);
    std::shared_ptr<EncryptionCache> cache = std::make_shared<EncryptionCache>();
    SessionEncryption session{"s1", counting, cache};
    MachineEncryption machine{"m1", counting, cache};

    // Uses the inner encryptor; session and machine can open the result because the counting one
    // forwards to it.
    QString seal(const QJsonValue& value) const { return encryptToBase64(*aes, value); }

    QJsonObject message(const QString& id, const QJsonObject& content) const {
        return QJsonObject{{"id", id},
                           {"seq", 7},
                           {"localId", "local-" + id},
                           {"content", content},
                           {"createdAt", 1700000000000.0}};
    }
    QJsonObject encryptedMessage(const QString& id, const QJsonValue& record) const {
        return message(id, QJsonObject{{"t", "encrypted"}, {"c", seal(record)}});
    }
};

const QJsonObject userRecord{{"role", "user"}, {"content", QJsonObject{{"type", "text"}, {"text", "hi"}}}};
// The extra member is there to be dropped by validation, so the expected metadata is this object
// without it.
const QJsonObject validMetadata{{"path", "/home/me/project"}, {"host", "laptop"}, {"extra", "dropped"}};
const QJsonObject validAgentState{{"controlledByUser", true}};

} // namespace

class TestRecordDecryption : public QObject {
    Q_OBJECT
private slots:
    void messagesOpenInOneBatchAndKeepTheirPositions() {
        Fixture f;
        QJsonObject noLocalId = f.encryptedMessage("b", QJsonValue("second"));
        noLocalId.remove("localId");
        // Seven entries of which three reach the encryptor. The last has a ciphertext that would
        // open, but without an id it is refused before any decryption, which is why the item count
        // stays at 3.
        const QList<QJsonValue> messages = {
            f.encryptedMessage("a", userRecord),
            QJsonValue::Null,
            noLocalId,
            f.message("c", QJsonObject{{"t", "plain"}, {"c", "x"}}),
            f.message("d", QJsonObject{{"t", "encrypted"}, {"c", encodeBase64(QByteArray(40, '\x01'))}}),
            f.message("e", QJsonObject{{"t", "encrypted"}, {"c", "not base64!"}}),
            QJsonObject{{"seq", 1}, {"content", QJsonObject{{"t", "encrypted"}, {"c", f.seal(userRecord)}}}}};
        const auto records = f.session.decryptMessages(messages);
        QCOMPARE(records.size(), 7);
        QCOMPARE(f.counting->batches, 1);
        QCOMPARE(f.counting->items, 3); // a, b and d; c is not encrypted, e does not decode
        QCOMPARE(records[0], std::optional(DecryptedMessage{"a", 7, "local-a", userRecord, 1700000000000.0}));
        QCOMPARE(records[1], std::nullopt);
        QCOMPARE(records[6], std::nullopt); // no id: not a message
        QCOMPARE(records[2]->content, QJsonValue("second"));
        QCOMPARE(records[2]->localId, std::nullopt);
        // An encrypted message that cannot be opened and one that is not encrypted both keep their
        // place and identity with null content, so the caller can still show that they exist.
        for (const int i : {3, 4, 5}) {
            QVERIFY(records[i].has_value());
            QCOMPARE(records[i]->content, QJsonValue(QJsonValue::Null));
            QCOMPARE(records[i]->id, messages[i]["id"].toString());
        }
    }

    void everyOutcomeIsCachedAndNotOpenedAgain() {
        Fixture f;
        // One message opens and one does not, so the unchanged count below proves that failures
        // are remembered too.
        const QList<QJsonValue> messages = {
            f.encryptedMessage("a", userRecord),
            f.message("bad", QJsonObject{{"t", "encrypted"}, {"c", encodeBase64(QByteArray(40, '\x01'))}})};
        const auto first = f.session.decryptMessages(messages);
        const auto again = f.session.decryptMessages(messages);
        QCOMPARE(f.counting->batches, 1);
        QCOMPARE(again, first);
        // The single-message call finds what the batch call stored, so the count still stands at
        // 1.
        QCOMPARE(f.session.decryptMessage(messages[0]), first[0]);
        QCOMPARE(f.counting->batches, 1);
        QCOMPARE(f.session.decryptMessages({}).size(), 0);
    }

    void outgoingRecordsOpenWithTheSessionKey() {
        Fixture f;
        const QString sealed = f.session.encryptRawRecord(userRecord);
        // value(0) yields an empty optional if nothing came back, so a missing result fails the
        // comparison instead of reading past the list.
        QCOMPARE(f.aes->decrypt({*decodeBase64(sealed)}).value(0), std::optional(QJsonValue(userRecord)));
        QCOMPARE(f.session.decryptRaw(f.session.encryptRaw(QJsonArray{1, 2})),
                 std::optional(QJsonValue(QJsonArray{1, 2})));
        QCOMPARE(f.session.decryptRaw(u"@@"), std::nullopt);
    }

    void metadataIsValidatedAndOnlySuccessIsCached() {
        Fixture f;
        QJsonObject expected = validMetadata;
        expected.remove("extra");
        QCOMPARE(f.session.decryptMetadata(1, f.seal(validMetadata)), std::optional(QJsonValue(expected)));
        QCOMPARE(f.session.decryptMetadata(1, u""), std::optional(QJsonValue(expected))); // from the cache
        QCOMPARE(f.counting->batches, 1);

        // This one opens, but the metadata has no host and fails validation, which looks the same
        // to the caller as text that does not decode or does not open.
        QCOMPARE(f.session.decryptMetadata(2, f.seal(QJsonObject{{"path", "/p"}})), std::nullopt); // no host
        QCOMPARE(f.session.decryptMetadata(3, u"not base64!"), std::nullopt);
        QCOMPARE(f.session.decryptMetadata(4, encodeBase64(QByteArray(40, '\x01'))), std::nullopt);
        // Three versions have failed by now, and the single entry is version 1.
        QCOMPARE(f.cache->metadata().size(), 1);
        // A version that failed is tried again on the next call.
        QCOMPARE(f.session.decryptMetadata(2, f.seal(validMetadata)), std::optional(QJsonValue(expected)));
    }

    // These rows are sealed by another fixture than the one that opens them. That works because
    // each fixture uses the same fixed key; with random keys the last two rows would fail at
    // opening instead of at the schema.
    void agentStateFallsBackToAnEmptyObject_data() {
        QTest::addColumn<std::optional<QString>>("text");
        Fixture f;
        QTest::newRow("no text") << std::optional<QString>();
        QTest::newRow("does not decode") << std::optional<QString>("not base64!");
        QTest::newRow("does not open") << std::optional(encodeBase64(QByteArray(40, '\x01')));
        // The flag must be a boolean; the text "yes" opens and parses but is refused.
        QTest::newRow("fails the schema") << std::optional(f.seal(QJsonObject{{"controlledByUser", "yes"}}));
        QTest::newRow("not an object") << std::optional(f.seal(QJsonValue(3)));
    }
    void agentStateFallsBackToAnEmptyObject() {
        QFETCH(std::optional<QString>, text);
        Fixture f;
        QCOMPARE(f.session.decryptAgentState(1, text), QJsonValue(QJsonObject()));
        // The fallback object is not stored, so a later call for the same version can still
        // succeed.
        QCOMPARE(f.cache->agentStates().size(), 0);
    }

    void validAgentStateIsCachedPerVersion() {
        Fixture f;
        // The next call brings newly sealed text for the same version, and the count of 1 shows
        // that the version decides, not the text.
        QCOMPARE(f.session.decryptAgentState(5, f.seal(validAgentState)), QJsonValue(validAgentState));
        QCOMPARE(f.session.decryptAgentState(5, f.seal(validAgentState)), QJsonValue(validAgentState));
        QCOMPARE(f.counting->batches, 1);
        // An empty object is a valid state here and not the fallback: the new version costs a
        // second batch.
        QCOMPARE(f.session.decryptAgentState(6, f.seal(QJsonObject{})), QJsonValue(QJsonObject{}));
        QCOMPARE(f.counting->batches, 2);
    }

    void machineMetadataTurnsEveryFailureIntoNull() {
        Fixture f;
        const QJsonObject metadata{{"host", "box"}, {"platform", "linux"}};
        QCOMPARE(f.machine.decryptMetadata(1, f.seal(metadata)), std::optional(QJsonValue(metadata)));
        // The text could not be opened, so this answer must come from the entry for version 1.
        QCOMPARE(f.machine.decryptMetadata(1, u"x"), std::optional(QJsonValue(metadata)));
        QCOMPARE(f.machine.decryptMetadata(2, u"not base64!"), std::nullopt);
        // A host of the wrong type and, in the next check, a value that is no object both open
        // correctly and fail afterwards.
        QCOMPARE(f.machine.decryptMetadata(3, f.seal(QJsonObject{{"host", 5}})), std::nullopt);
        QCOMPARE(f.machine.decryptMetadata(4, f.seal(QJsonValue("text"))), std::nullopt);
        // Versions 2 to 4 failed and left no entry.
        QCOMPARE(f.cache->machineMetadata().size(), 1);
    }

    void daemonStateCachesFailuresToo() {
        Fixture f;
        const QJsonObject state{{"status", "running"}, {"anything", QJsonArray{1}}};
        // A missing text gives null without being cached. Otherwise version 1 would be stuck at
        // null and the successful call below could not return the state.
        QCOMPARE(f.machine.decryptDaemonState(1, std::nullopt), QJsonValue(QJsonValue::Null));
        QCOMPARE(f.cache->daemonStates().size(), 0);
        // The state comes back whole, including a member with an arbitrary name and an array in
        // it.
        QCOMPARE(f.machine.decryptDaemonState(1, f.seal(state)), QJsonValue(state));
        QCOMPARE(f.machine.decryptDaemonState(2, encodeBase64(QByteArray(40, '\x01'))),
                 QJsonValue(QJsonValue::Null));
        QCOMPARE(f.machine.decryptDaemonState(3, QStringLiteral("not base64!")),
                 QJsonValue(QJsonValue::Null));
        // Taken after the failures above, so an equal count at the end means that neither of the
        // last two calls decrypted again.
        const int batches = f.counting->batches;
        // Version 2 failed once: the cached null answers without another attempt, even with good text now.
        QCOMPARE(f.machine.decryptDaemonState(2, f.seal(state)), QJsonValue(QJsonValue::Null));
        QCOMPARE(f.machine.decryptDaemonState(1, f.seal(state)), QJsonValue(state));
        QCOMPARE(f.counting->batches, batches);
    }

    void artifactHeaderAndBody() {
        const SecureBytes key = ArtifactEncryption::generateDataEncryptionKey();
        QCOMPARE(qsizetype(key.size()), 32);
        // A key must have 32 bytes; another length gives a null pointer, which callers have to
        // check before use.
        QCOMPARE(ArtifactEncryption::create(QByteArray(16, '\x01')), nullptr);
        const auto artifact = ArtifactEncryption::create(key.view());
        const QJsonObject header{{"title", "Plan"}, {"sessions", QJsonArray{"s1", "s2"}}, {"draft", true}};
        QCOMPARE(artifact->decryptHeader(artifact->encryptHeader(header)), std::optional(header));
        // Sealing does not refuse the number; the header read back has null for a title that is
        // not text.
        QCOMPARE(artifact->decryptHeader(artifact->encryptHeader(QJsonObject{{"title", 5}})),
                 std::optional(QJsonObject{{"title", QJsonValue::Null}}));
        // A missing title is filled in as null, while the draft flag is kept even when it is
        // false.
        QCOMPARE(artifact->decryptHeader(artifact->encryptHeader(QJsonObject{{"draft", false}})),
                 std::optional(QJsonObject{{"title", QJsonValue::Null}, {"draft", false}}));
        // A header sealed under one key gives nothing under another, the same result as text that
        // is not base64.
        const auto other = ArtifactEncryption::create(QByteArray(32, '\x09'));
        QCOMPARE(other->decryptHeader(artifact->encryptHeader(header)), std::nullopt);
        QCOMPARE(artifact->decryptHeader(u"not base64!"), std::nullopt);

        QCOMPARE(artifact->decryptBody(artifact->encryptBody(QJsonObject{{"body", "# Notes"}})),
                 std::optional(QJsonObject{{"body", "# Notes"}}));
        // A body that is not text becomes null inside the object, just as a title does.
        QCOMPARE(artifact->decryptBody(artifact->encryptBody(QJsonObject{{"body", QJsonArray{}}})),
                 std::optional(QJsonObject{{"body", QJsonValue::Null}}));

        // A header that is not an object, sealed by hand under the same key.
        const auto aes = AES256Encryption::create(key.view());
        // This opens correctly, so the failure comes from its shape: a value that is no object
        // gives nothing, whereas an object with a wrong member gives an object with null in it.
        const QString notAnObject = encryptToBase64(*aes, QJsonValue("just text"));
        QCOMPARE(artifact->decryptHeader(notAnObject), std::nullopt);
        QCOMPARE(artifact->decryptBody(notAnObject), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestRecordDecryption)
#include "test_record_decryption.moc"
