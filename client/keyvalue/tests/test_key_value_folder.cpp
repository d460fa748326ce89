#include "keyvalue/key_value_document.h"
#include "keyvalue/key_value_folder.h"
#include "support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace tandry;
using tandry::testing::withFileSizeLimit;

namespace {

int modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

} // namespace

class KeyValueFolderTest : public QObject {
    Q_OBJECT

private slots:
    // Every key, whatever its characters, is a private file inside the folder, and comes back as it was.
    void valuesAreFilesOfTheirOwnInAPrivateFolder() {
        QTemporaryDir dir;
        KeyValueFolder folder(dir.path() + "/outbox");
        QCOMPARE(folder.keys(), QStringList());
        QCOMPARE(folder.get("missing"), std::nullopt);
        const QStringList keys{"3f2a-local", "../escape", "a/b", ".", "..", "ключ ✓", "100%"};
        for (const QString& key : keys)
            QVERIFY2(folder.set(key, "value of " + key), qPrintable(key));
        QCOMPARE(modeOf(folder.folder()), 0700);
        QStringList stored = folder.keys();
        stored.sort();
        QStringList expected = keys;
        expected.sort();
        QCOMPARE(stored, expected);
        for (const QString& key : keys)
            QCOMPARE(folder.get(key), std::optional<QString>("value of " + key));
        const QStringList files = QDir(folder.folder()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(files.size(), keys.size());
        for (const QString& file : files)
            QCOMPARE(modeOf(folder.folder() + "/" + file), 0600);
        // Nothing landed beside the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"outbox"});

        QVERIFY(folder.set("a/b", "replaced"));
        QCOMPARE(folder.get("a/b"), std::optional<QString>("replaced"));
        QVERIFY(folder.remove("a/b"));
        QVERIFY(folder.remove("a/b")); // gone already
        QCOMPARE(folder.get("a/b"), std::nullopt);
        QVERIFY(!folder.set("", "no key"));

        folder.clearAll();
        QVERIFY(!QFile::exists(folder.folder()));
        QCOMPARE(folder.keys(), QStringList());
    }

    void aFailedWriteKeepsTheEarlierValue() {
        QTemporaryDir dir;
        KeyValueFolder folder(dir.path() + "/outbox");
        QVERIFY(folder.set("m", "old"));
        QVERIFY(!withFileSizeLimit(8, [&] { return folder.set("m", QString(64, 'n')); }));
        QCOMPARE(folder.get("m"), std::optional<QString>("old"));
        QCOMPARE(folder.keys(), QStringList{"m"});

        // A folder that cannot be made (a plain file in its place) takes nothing.
        QFile blocker(dir.path() + "/blocked");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        KeyValueFolder blocked(blocker.fileName());
        QVERIFY(!blocked.set("m", "v"));
    }

    // The document an earlier version kept the values in moves into the folder on first use, values that
    // are not messages too; then it is gone.
    void theFormerDocumentMovesIn() {
        QTemporaryDir dir;
        const QString former = dir.path() + "/outbox.json";
        const QJsonObject values{{"local-1", "{\"sid\":\"s\"}"}, {"garbage", "{not json"}, {"number", 7}};
        QVERIFY(KeyValueDocument(former).write(values));
        KeyValueFolder folder(dir.path() + "/outbox", former);
        QVERIFY(!QFile::exists(former));
        QStringList keys = folder.keys();
        keys.sort();
        QCOMPARE(keys, (QStringList{"garbage", "local-1"}));
        QCOMPARE(folder.get("local-1"), std::optional<QString>("{\"sid\":\"s\"}"));
        QCOMPARE(folder.get("garbage"), std::optional<QString>("{not json"));

        // A value the folder already holds is newer than the document's copy of it.
        QVERIFY(KeyValueDocument(former).write(QJsonObject{{"local-1", "older"}, {"local-2", "two"}}));
        KeyValueFolder again(dir.path() + "/outbox", former);
        QCOMPARE(again.get("local-1"), std::optional<QString>("{\"sid\":\"s\"}"));
        QCOMPARE(again.get("local-2"), std::optional<QString>("two"));
        QVERIFY(!QFile::exists(former));
    }

    // What cannot move stays in the document, to move on a later start; nothing is lost.
    void whatCannotMoveStaysInTheFormerDocument() {
        QTemporaryDir dir;
        const QString former = dir.path() + "/outbox.json";
        const QJsonObject values{{"local-1", "one"}, {"local-2", "two"}};
        QVERIFY(KeyValueDocument(former).write(values));
        QFile blocker(dir.path() + "/outbox");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        KeyValueFolder blocked(blocker.fileName(), former);
        QCOMPARE(KeyValueDocument(former).read(), values);
        // Clearing everything (a sign-out) clears what waits to move in too.
        {
            const QString otherFormer = dir.path() + "/other.json";
            QVERIFY(KeyValueDocument(otherFormer).write(values));
            KeyValueFolder other(blocker.fileName(), otherFormer);
            QVERIFY(QFile::exists(otherFormer));
            other.clearAll();
            QVERIFY(!QFile::exists(otherFormer));
        }

        QVERIFY(blocker.remove());
        KeyValueFolder folder(dir.path() + "/outbox", former);
        QCOMPARE(folder.get("local-2"), std::optional<QString>("two"));
        QVERIFY(!QFile::exists(former));
    }
};

QTEST_GUILESS_MAIN(KeyValueFolderTest)
#include "test_key_value_folder.moc"
