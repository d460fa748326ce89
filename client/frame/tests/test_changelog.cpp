/*
 * Checks how release notes are parsed and how the last version read is kept in the key-value
 * store. The notes built into the program are compared with the JSON in the source tree, and the
 * read state is followed from a fresh device through an outdated one to one that has caught up.
 */
#include "frame/changelog.h"
#include "store/key_value_store.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;
using namespace tandry::frame;

class TestChangelog : public QObject {
    Q_OBJECT
private slots:
    void theBundledNotesReadNewestFirst() {
        QFile file(QStringLiteral(TANDRY_SOURCE_DIR "/client/frame/data/changelog.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const ChangelogData fromFile = parseChangelog(file.readAll());
        const ChangelogData& bundled = bundledChangelog();
        QCOMPARE(bundled.latestVersion, fromFile.latestVersion);
        QCOMPARE(bundled.entries, fromFile.entries);
        QVERIFY(!bundled.entries.isEmpty());
        // With the newest note first, the first entry carries the latest version and the last one
        // is version 1.
        QCOMPARE(bundled.entries.first().toMap().value("version").toInt(), bundled.latestVersion);
        QCOMPARE(bundled.entries.last().toMap().value("version").toInt(), 1);
    }

    void unreadableNotesAreEmpty() {
        // In turn: no input, an array where an object is expected, "entries" of the wrong type,
        // and JSON cut short.
        for (const QByteArray& bad :
             {QByteArray(), QByteArray("[]"), QByteArray("{\"entries\": 3}"), QByteArray("{")}) {
            const ChangelogData data = parseChangelog(bad);
            QVERIFY(data.entries.isEmpty());
            QCOMPARE(data.latestVersion, 0);
        }
    }

    // A fresh device has seen everything; 10 seen of 12 shows the notes until they are read.
    void readState() {
        QTemporaryDir dir;
        KeyValueStore store(dir.path(), "default");
        ChangelogData data;
        data.latestVersion = 12;
        {
            // The block ends this object before the stored version is set back to 10 for the next
            // one.
            Changelog fresh(&store, data);
            QVERIFY(!fresh.hasUnread());
            QCOMPARE(store.get("changelog-last-viewed-version"), std::optional<QString>("12"));
        }
        store.set("changelog-last-viewed-version", "10");
        Changelog behind(&store, data);
        QVERIFY(behind.hasUnread());
        QSignalSpy changed(&behind, &Changelog::changed);
        behind.markAsRead();
        QVERIFY(!behind.hasUnread());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(behind.lastViewedVersion(), 12);
        // With no notes at all nothing is stored.
        KeyValueStore other(dir.path(), "other");
        // The store named "other" does not see the 12 saved under "default", so a stored value
        // here could come only from this object.
        Changelog none(&other, ChangelogData{});
        none.markAsRead();
        QVERIFY(!none.hasUnread());
        QCOMPARE(other.get("changelog-last-viewed-version"), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestChangelog)
#include "test_changelog.moc"
