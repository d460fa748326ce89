#include "keyvalue/key_value_document.h"
#include "support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace tandry;

namespace {

int modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg)
        warnings.append(text);
}

} // namespace

class KeyValueDocumentTest : public QObject {
    Q_OBJECT

private slots:
    void roundTripsInAPrivateFile() {
        QTemporaryDir dir;
        const KeyValueDocument document(dir.path() + "/deeper/config.json");
        QCOMPARE(document.read(), QJsonObject()); // absent: empty, and nothing is set aside
        QVERIFY(!QFile::exists(document.asidePath()));

        const QJsonObject stored{{"custom-server-url", "http://127.0.0.1:3005"},
                                 {"ключ ✓", "value with \"quotes\"\n"},
                                 {"nested", QJsonObject{{"list", QJsonArray{1, "two", QJsonValue::Null}}}}};
        QVERIFY(document.write(stored));
        QCOMPARE(KeyValueDocument(document.path()).read(), stored);
        QCOMPARE(modeOf(document.path()), 0600);
        QCOMPARE(modeOf(dir.path() + "/deeper"), 0700);

        QVERIFY(document.write(QJsonObject{}));
        QCOMPARE(document.read(), QJsonObject());
    }

    // The new document replaces the file whole: a reader holding the old file (here, a second name for it)
    // still sees the old document complete, and no temporary file is left behind.
    void aWriteReplacesTheFileAtomically() {
        QTemporaryDir dir;
        const KeyValueDocument document(dir.path() + "/default.json");
        QVERIFY(document.write(QJsonObject{{"a", "old"}}));
        const QByteArray before = contentsOf(document.path());
        const QString held = dir.path() + "/held";
        QCOMPARE(::link(QFile::encodeName(document.path()).constData(), QFile::encodeName(held).constData()),
                 0);

        QVERIFY(document.write(QJsonObject{{"a", "new"}, {"b", QString(10000, 'x')}}));
        QCOMPARE(contentsOf(held), before);
        QCOMPARE(document.read().value("a").toString(), QStringLiteral("new"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{"default.json", "held"}));
    }

    void aFailedWriteLeavesTheDocumentAsItWas() {
        QTemporaryDir dir;
        const KeyValueDocument document(dir.path() + "/default.json");
        QVERIFY(document.write(QJsonObject{{"a", "kept"}}));
        put(dir.path() + "/file", "x");
        // Its folder cannot be made under a plain file.
        QVERIFY(!KeyValueDocument(dir.path() + "/file/sub/default.json").write(QJsonObject{{"a", "b"}}));
        QCOMPARE(document.read(), (QJsonObject{{"a", "kept"}}));
        // A disk that fills part way through the write.
        QVERIFY(!testing::withFileSizeLimit(16, [&] {
            return document.write(QJsonObject{{"a", QString(64, 'n')}});
        }));
        QCOMPARE(document.read(), (QJsonObject{{"a", "kept"}}));
    }

    // When an unreadable file cannot be set aside (here its name leaves no room for the suffix, while the
    // temporary file of a write still fits), it stays where it is: a write is refused rather than put over
    // it.
    void anUnreadableFileThatCannotBeSetAsideIsNeverOverwritten() {
        QTemporaryDir dir;
        const KeyValueDocument document(dir.path() + "/" + QString(241, QLatin1Char('k')) + ".json");
        put(document.path(), "secret-token-123 garbage");

        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
        const QJsonObject read = document.read();
        const bool written = document.write(QJsonObject{{"a", "b"}});
        qInstallMessageHandler(previous);

        QCOMPARE(read, QJsonObject());
        QVERIFY(!QFile::exists(document.asidePath()));
        QVERIFY(!written);
        QCOMPARE(contentsOf(document.path()), QByteArray("secret-token-123 garbage"));
        QVERIFY(!warnings.isEmpty());
        for (const QString& warning : std::as_const(warnings))
            QVERIFY(!warning.contains("secret-token-123"));

        // Once the file is readable again (here: fixed by hand), writes go on as before.
        put(document.path(), "{}");
        QVERIFY(document.write(QJsonObject{{"a", "b"}}));
        QCOMPARE(document.read(), (QJsonObject{{"a", "b"}}));
    }

    void anUnreadableFileIsSetAside_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not json") << QByteArray("secret-token-123 garbage");
        QTest::newRow("cut short") << QByteArray("{\"custom-server-url\": \"https://secret-token-123");
        QTest::newRow("an array") << QByteArray("[\"secret-token-123\"]");
        QTest::newRow("a string") << QByteArray("\"secret-token-123\"");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe secret-token-123", 21);
    }
    void anUnreadableFileIsSetAside() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const KeyValueDocument document(dir.path() + "/default.json");
        put(document.path(), bytes);
        put(document.asidePath(), "an older unreadable file");

        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
        const QJsonObject read = document.read();
        qInstallMessageHandler(previous);

        QCOMPARE(read, QJsonObject());
        QVERIFY(!QFile::exists(document.path()));
        QCOMPARE(contentsOf(document.asidePath(1)), bytes); // kept whole, beside the older one
        QCOMPARE(contentsOf(document.asidePath()), QByteArray("an older unreadable file"));
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.first().contains(document.asidePath(1)));
        QVERIFY(!warnings.first().contains("secret-token-123")); // the contents never reach the log

        // Writing afresh leaves what was set aside alone.
        QVERIFY(document.write(QJsonObject{{"a", "b"}}));
        QCOMPARE(document.read(), (QJsonObject{{"a", "b"}}));
        QCOMPARE(contentsOf(document.asidePath(1)), bytes);
    }

    // Each document that goes bad is kept, however many come in a row, whether found by a read or by a
    // write; a name taken by something else (here a folder) is passed over.
    void everyUnreadableDocumentInARowIsKept() {
        QTemporaryDir dir;
        const KeyValueDocument document(dir.path() + "/default.json");
        QVERIFY(QDir(dir.path()).mkdir("default.json.unreadable.2"));
        const QList<QByteArray> bad{"first {", "second [", "third \"", "fourth"};
        for (qsizetype i = 0; i < bad.size(); ++i) {
            put(document.path(), bad.at(i));
            if (i % 2 == 0)
                QCOMPARE(document.read(), QJsonObject());
            else
                QVERIFY(document.write(QJsonObject{{"n", int(i)}}));
        }
        QCOMPARE(contentsOf(document.asidePath(0)), bad.at(0));
        QCOMPARE(contentsOf(document.asidePath(1)), bad.at(1));
        QCOMPARE(contentsOf(document.asidePath(3)), bad.at(2));
        QCOMPARE(contentsOf(document.asidePath(4)), bad.at(3));
        QCOMPARE(document.read(), (QJsonObject{{"n", 3}}));
    }

    // The copies set aside go when asked (a sign-out); the document itself, another document's copies and
    // look-alike names stay.
    void copiesSetAsideCanBeRemoved() {
        QTemporaryDir dir;
        const KeyValueDocument document(dir.path() + "/default.json");
        const KeyValueDocument other(dir.path() + "/message-outbox.json");
        for (const char* bad : {"first {", "second ["}) {
            put(document.path(), bad);
            QCOMPARE(document.read(), QJsonObject());
        }
        put(other.path(), "other {");
        QCOMPARE(other.read(), QJsonObject());
        QVERIFY(document.write(QJsonObject{{"kept", "yes"}}));
        put(dir.path() + "/default.json.unreadable-notes", "mine");
        QVERIFY(QFile::exists(document.asidePath(0)) && QFile::exists(document.asidePath(1)));

        QVERIFY(document.removeAsideCopies());
        QVERIFY(!QFile::exists(document.asidePath(0)));
        QVERIFY(!QFile::exists(document.asidePath(1)));
        QCOMPARE(document.read(), (QJsonObject{{"kept", "yes"}}));
        QVERIFY(QFile::exists(other.asidePath(0)));
        QVERIFY(QFile::exists(dir.path() + "/default.json.unreadable-notes"));
    }
};

QTEST_GUILESS_MAIN(KeyValueDocumentTest)
#include "test_key_value_document.moc"
