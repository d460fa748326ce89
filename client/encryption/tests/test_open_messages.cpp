// The bulk open path of a session: each server message gives the same verdict as decryptMessages (readable
// exactly where that gives non-null content) and the message that normalizing that content gives; both paths
// share the message cache.
#include "encryption/aes_gcm.h"
#include "encryption/encoding.h"
#include "encryption/encryption_cache.h"
#include "encryption/json.h"
#include "encryption/session_encryption.h"

#include <QJsonObject>
#include <QTest>

using namespace tandry;

namespace {

// Members are initialized in the order they are declared, so the key and the cache must stay above
// the session that is built from them.
struct Fixture {
    std::shared_ptr<AES256Encryption> aes = AES256Encryption::create(QByteArray(32, '\x05'));
    std::shared_ptr<EncryptionCache> cache = std::make_shared<EncryptionCache>();
    SessionEncryption session{"s1", aes, cache};

    static QJsonObject message(const QString& id, const QJsonValue& content) {
        return QJsonObject{
            {"id", id}, {"seq", 3}, {"localId", "l-" + id}, {"content", content}, {"createdAt", 9.0}};
    }
    // Takes plain bytes instead of a JSON value so that a test can seal text that is not JSON at
    // all. The key must be the same as that of aes above, or the session could not open the
    // result.
    QJsonObject sealed(const QString& id, const QByteArray& plaintext) const {
        const QByteArray envelope =
            sealAesEnvelope(plaintext, QByteArray(32, '\x05'), secureRandom()).value();
        return message(id, QJsonObject{{"t", "encrypted"}, {"c", encodeBase64(envelope)}});
    }
};

const QByteArray userRecord = R"({"role":"user","content":{"type":"text","text":"hello"}})";

} // namespace

class TestOpenMessages : public QObject {
    Q_OBJECT
private slots:
    void agreesWithDecryptMessages() {
        Fixture f;
        // Each entry stops at another stage. The second opens and parses but is no valid record,
        // so it is readable without a message; the third opens to JSON null, which counts as not
        // readable. The last two are not messages, as they lack a text id.
        const QList<QJsonValue> messages{
            f.sealed("valid", userRecord),
            f.sealed("invalid", R"({"role":"user"})"),
            f.sealed("json-null", "null"),
            f.sealed("not-json", "{oops"),
            Fixture::message("plain", QJsonObject{{"t", "plain"}, {"c", "x"}}),
            Fixture::message("not-base64", QJsonObject{{"t", "encrypted"}, {"c", "%%%"}}),
            Fixture::message("bad-envelope",
                             QJsonObject{{"t", "encrypted"}, {"c", encodeBase64("\x01garbage")}}),
            QJsonValue::Null,
            QJsonObject{{"id", 5}},
        };
        const auto opened = f.session.openMessages(messages);
        Fixture other; // a fresh cache, so that the other path opens everything itself
        const auto decrypted = other.session.decryptMessages(messages);
        QCOMPARE(opened.size(), messages.size());
        for (qsizetype i = 0; i < messages.size(); ++i) {
            // Both paths must leave the same positions empty; such a position has no fields to
            // compare and is skipped.
            QCOMPARE(opened[i].has_value(), decrypted[i].has_value());
            if (!opened[i])
                continue;
            const auto& d = *decrypted[i];
            QCOMPARE(opened[i]->id, d.id);
            QCOMPARE(opened[i]->seq, d.seq);
            QCOMPARE(opened[i]->localId, d.localId);
            QCOMPARE(opened[i]->createdAt, d.createdAt);
            QVERIFY2(opened[i]->readable == !d.content.isNull(), qPrintable(d.id));
            // The expected message is built from the content of the other path. Null content gives
            // none, and content that does not normalize gives none either, so readable must be
            // checked separately.
            const auto expected = d.content.isNull()
                                      ? std::nullopt
                                      : normalizeRawMessage(d.id, d.localId, d.createdAt, d.content);
            QVERIFY2(opened[i]->message == expected, qPrintable(d.id));
        }
        // Agreement alone would also hold if both paths failed on each entry, so one known message
        // is checked for its text.
        QVERIFY(opened[0]->message && opened[0]->message->user()->text == "hello");
    }

    void sharesTheCacheWithDecryptMessages() {
        Fixture f;
        const QJsonObject first = f.sealed("a", userRecord);
        const QJsonObject second = f.sealed("b", userRecord);
        // Opened in bulk first: the other path reads the cached text back as its content.
        f.session.openMessages({first});
        // One entry shows that the bulk path stored its result, which the next call then finds
        // under the same message.
        QCOMPARE(f.cache->messages().size(), 1);
        QCOMPARE(f.session.decryptMessage(first)->content, json(userRecord));
        // Decrypted first: the bulk path reads the cached content.
        f.session.decryptMessages({second});
        const auto reopened = f.session.openMessage(second);
        // A cached content must still be normalized on the way out, so all three conditions are
        // needed before the text is read.
        QVERIFY(reopened && reopened->readable && reopened->message);
        QCOMPARE(reopened->message->user()->text, QString("hello"));
    }

private:
    static QJsonValue json(const QByteArray& text) { return parseJson(text).value(); }
};

QTEST_GUILESS_MAIN(TestOpenMessages)
#include "test_open_messages.moc"
