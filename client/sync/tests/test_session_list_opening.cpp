// Opening the list of sessions away from the loop: each record's data key, metadata and agent state come out
// as the loop's own encryption root opens them (a key that does not open, one of the wrong length, none at
// all, a known session keeping its encryptor, sealed texts that do not open), and slicing the list across the
// pool changes nothing.
#include "encryption/encoding.h"
#include "encryption/encryption.h"
#include "encryption/session_list.h"
#include "sync/session_list_opening.h"

#include <QCoroTask>
#include <QTest>

using namespace tandry;

namespace {

using Key = OpenedSessionRecord::Key;

const QJsonObject kMetadata{{"path", "/home/me/p"}, {"host", "box"}};
const QJsonObject kState{{"controlledByUser", true}};

struct Fixture {
    std::unique_ptr<Encryption> root = Encryption::create(QByteArray(32, '\x01'));
    QByteArray dataKey = QByteArray(32, '\x02');

    QString wrapped(const QByteArray& key) const { return encodeBase64(root->encryptEncryptionKey(key)); }
    QString sealed(const std::shared_ptr<const Encryptor>& encryptor, const QJsonValue& value) const {
        return SessionEncryption("x", encryptor, root->cache()).encryptRaw(value);
    }
    SessionListRecord record(const QString& id, std::optional<QString> key, std::optional<QString> metadata,
                             std::optional<QString> state) const {
        SessionListRecord r;
        r.record = QJsonObject{{"id", id}, {"metadataVersion", 3}, {"agentStateVersion", 4}};
        r.metadata = std::move(metadata);
        r.agentState = std::move(state);
        r.dataEncryptionKey = std::move(key);
        return r;
    }
    SessionListKeys keys() const {
        SessionListKeys k;
        k.contentSecretKey = root->getContentSecretKey();
        k.legacy = root->legacyEncryption();
        return k;
    }
};

} // namespace

class TestSessionListOpening : public QObject {
    Q_OBJECT
private slots:
    void eachRecordOpensAsTheRootWould() {
        Fixture f;
        const auto aes = AES256Encryption::create(f.dataKey);
        const auto legacy = f.root->legacyEncryption();
        const auto other = AES256Encryption::create(QByteArray(32, '\x03'));
        QList<SessionListRecord> records{
            f.record("usual", f.wrapped(f.dataKey), f.sealed(aes, kMetadata), f.sealed(aes, kState)),
            f.record("key does not open", "AAEC", f.sealed(aes, kMetadata), std::nullopt),
            f.record("key too short", f.wrapped(QByteArray(16, '\x02')), f.sealed(aes, kMetadata),
                     std::nullopt),
            f.record("no key", std::nullopt, f.sealed(legacy, kMetadata), f.sealed(legacy, kState)),
            f.record("", f.wrapped(f.dataKey), f.sealed(aes, kMetadata), std::nullopt),
            f.record("sealed under another key", f.wrapped(f.dataKey), f.sealed(other, kMetadata),
                     f.sealed(other, kState)),
            f.record("metadata off its schema", f.wrapped(f.dataKey), f.sealed(aes, QJsonObject{{"path", 1}}),
                     std::nullopt),
            f.record("known", f.wrapped(QByteArray(32, '\x09')), f.sealed(other, kMetadata), std::nullopt),
        };
        SessionListKeys keys = f.keys();
        keys.known.insert("known", other);
        const auto opened = openSessionRecords(records, 0, records.size(), keys);
        QCOMPARE(opened.size(), size_t(records.size()));

        QCOMPARE(opened[0].id, QString("usual"));
        QCOMPARE(opened[0].key, Key::Opened);
        QCOMPARE(opened[0].dataKey->view(), QByteArrayView(f.dataKey));
        QCOMPARE(opened[0].metadata, std::optional<QJsonValue>(kMetadata));
        QCOMPARE(opened[0].agentState, std::optional<QJsonValue>(kState));
        QVERIFY(opened[0].opened && !opened[0].knownEncryptor);

        for (const int failed : {1, 2}) {
            QCOMPARE(opened[failed].key, Key::Failed);
            QVERIFY(!opened[failed].opened && !opened[failed].dataKey && !opened[failed].metadata);
        }

        QCOMPARE(opened[3].key, Key::None);
        QCOMPARE(opened[3].knownEncryptor.get(), legacy.get());
        QCOMPARE(opened[3].metadata, std::optional<QJsonValue>(kMetadata));
        QCOMPARE(opened[3].agentState, std::optional<QJsonValue>(kState));

        QVERIFY(opened[4].id.isEmpty() && !opened[4].opened && !opened[4].dataKey);

        for (const int unreadable : {5, 6}) {
            QCOMPARE(opened[unreadable].key, Key::Opened);
            QVERIFY(opened[unreadable].opened);
            QVERIFY(!opened[unreadable].metadata && !opened[unreadable].agentState);
        }

        // A known session keeps its encryptor whatever key comes with it.
        QCOMPARE(opened[7].key, Key::Opened);
        QCOMPARE(opened[7].knownEncryptor.get(), other.get());
        QCOMPARE(opened[7].metadata, std::optional<QJsonValue>(kMetadata));
    }

    // Once back, a record holds only for the encryptor it was opened with: not for another made later, even
    // one the allocator places where the first one was after it went (a session removed and made again
    // while the pool worked), nor for one over another key.
    void openedHoldsOnlyForItsOwnEncryptor() {
        Fixture f;
        auto known = std::shared_ptr<const Encryptor>(AES256Encryption::create(QByteArray(32, '\x09')));
        const QList<SessionListRecord> records{
            f.record("known", f.wrapped(f.dataKey), f.sealed(known, kMetadata), std::nullopt),
            f.record("new", f.wrapped(f.dataKey), std::nullopt, std::nullopt)};
        std::vector<OpenedSessionRecord> opened;
        {
            SessionListKeys keys = f.keys();
            keys.known.insert("known", known);
            opened = openSessionRecords(records, 0, records.size(), keys);
        }
        QVERIFY(openedWith(opened[0], *known, std::nullopt));
        const Encryptor* const first = known.get();
        known.reset();
        std::vector<std::shared_ptr<AES256Encryption>> later;
        for (int i = 0; i < 64; ++i)
            later.push_back(AES256Encryption::create(QByteArray(32, char(0x20 + i))));
        for (const auto& encryptor : later)
            QVERIFY2(!openedWith(opened[0], *encryptor, std::nullopt),
                     encryptor.get() == first ? "made where the first one was" : "another one");

        const auto current = AES256Encryption::create(f.dataKey);
        QVERIFY(openedWith(opened[1], *current, SecureBytes(f.dataKey)));
        QVERIFY(!openedWith(opened[1], *current, SecureBytes(QByteArray(32, '\x05'))));
        QVERIFY(!openedWith(opened[1], *current, std::nullopt));
    }

    // A data key sealed exactly as the last list sent it is taken from what that list opened, not unsealed
    // again; one sealed anew is unsealed.
    void aKeySealedAsBeforeIsNotUnsealedAgain() {
        Fixture f;
        const QString sealedKey = f.wrapped(f.dataKey);
        // What "the last list" opened is given here as another key, to tell a reuse from an unsealing.
        const QByteArray remembered(32, '\x07');
        const auto rememberedAes = AES256Encryption::create(remembered);
        const QList<SessionListRecord> records{
            f.record("as before", sealedKey, f.sealed(rememberedAes, kMetadata), std::nullopt),
            f.record("sealed anew", f.wrapped(f.dataKey),
                     f.sealed(AES256Encryption::create(f.dataKey), kMetadata), std::nullopt)};
        SessionListKeys keys = f.keys();
        keys.unwrapped.insert("as before", {sealedKey, SecureBytes(remembered)});
        keys.unwrapped.insert("sealed anew", {sealedKey, SecureBytes(remembered)});
        const auto opened = openSessionRecords(records, 0, records.size(), keys);
        QCOMPARE(opened[0].key, Key::Opened);
        QCOMPARE(opened[0].dataKey->view(), QByteArrayView(remembered));
        QCOMPARE(opened[0].metadata, std::optional<QJsonValue>(kMetadata));
        QCOMPARE(opened[1].key, Key::Opened);
        QCOMPARE(opened[1].dataKey->view(), QByteArrayView(f.dataKey));
        QCOMPARE(opened[1].metadata, std::optional<QJsonValue>(kMetadata));
    }

    // Slices across the pool come back in the list's order, each record as opening it alone gives.
    void slicesKeepTheOrder_data() {
        QTest::addColumn<int>("count");
        for (const int count : {0, 1, 63, 64, 65, 500, 1001})
            QTest::newRow(qPrintable(QString::number(count))) << count;
    }
    void slicesKeepTheOrder() {
        QFETCH(int, count);
        Fixture f;
        const auto aes = AES256Encryption::create(f.dataKey);
        const QString key = f.wrapped(f.dataKey);
        const QString metadata = f.sealed(aes, kMetadata);
        QList<SessionListRecord> records;
        for (int i = 0; i < count; ++i)
            records.append(f.record(QString("s%1").arg(i), i % 7 == 3 ? std::optional<QString>("AA") : key,
                                    metadata, std::nullopt));
        const auto keys = std::make_shared<const SessionListKeys>(f.keys());
        const auto opened = QCoro::waitFor(openSessionRecordsOnPool(records, keys));
        QCOMPARE(opened.size(), size_t(count));
        for (int i = 0; i < count; ++i) {
            QCOMPARE(opened[size_t(i)].id, QString("s%1").arg(i));
            QCOMPARE(opened[size_t(i)].key, i % 7 == 3 ? Key::Failed : Key::Opened);
            QCOMPARE(opened[size_t(i)].metadata.has_value(), i % 7 != 3);
        }
    }
};

QTEST_GUILESS_MAIN(TestSessionListOpening)
#include "test_session_list_opening.moc"
