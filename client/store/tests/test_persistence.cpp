/*
 * Exercises typed documents saved through a Persistence on top of a KeyValueStore, which keeps
 * text under keys and writes it to default.json in a directory. Each test has its own temporary
 * directory. Writes are deferred, so a test that wants to see the file closes the store, flushes
 * it or lets the event loop run, and then often opens a second store on the same directory to read
 * what really reached the disk.
 */
#include "store/key_value_store.h"
#include "store/persistence.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;

class TestPersistence : public QObject {
    Q_OBJECT
private slots:
    void roundTripsEveryDocument() {
        QTemporaryDir dir;
        const Settings settings =
            applySettings(settingsDefaults(), QJsonObject{{"viewInline", true}, {"later", 1}});
        const LocalSettings local =
            applyLocalSettings(localSettingsDefaults(), QJsonObject{{"themePreference", "nord"}});
        const Profile profile = profileParse(
            QJsonObject{{"id", "a"}, {"timestamp", 1}, {"firstName", "A"}, {"lastName", QJsonValue::Null}});
        {
            // The inner block ends the first store's life with its write still pending. The second
            // store below can then only know the values from the file.
            KeyValueStore kv(dir.path(), "default");
            Persistence p(kv);
            p.saveSettings(settings, 7);
            p.savePendingSettings(QJsonObject{{"experiments", true}});
            p.saveLocalSettings(local);
            p.saveProfile(profile);
            p.saveSessionDrafts({{"s1", "hello"}});
            p.saveSessionPermissionModes({{"s2", "plan"}});
            QVERIFY(kv.hasPendingWrite()); // written later, but not lost on close
        }
        KeyValueStore kv(dir.path(), "default");
        Persistence p(kv);
        QCOMPARE(p.loadSettings().settings, settings);
        QCOMPARE(p.loadSettings().version, std::optional<double>(7));
        QCOMPARE(p.loadPendingSettings(), (QJsonObject{{"experiments", true}}));
        QCOMPARE(p.loadLocalSettings(), local);
        QCOMPARE(p.loadThemePreference(), QString("nord"));
        QCOMPARE(p.loadProfile(), profile);
        QCOMPARE(p.loadSessionDrafts(), (QHash<QString, QString>{{"s1", "hello"}}));
        QCOMPARE(p.loadSessionPermissionModes(), (QHash<QString, QString>{{"s2", "plan"}}));
    }

    // Covers a store with no values, then one with five broken documents beside a good one. Each
    // load falls back to its own defaults, and the drafts saved before the damage are still read.
    void missingAndCorruptValuesFallBackAlone() {
        QTemporaryDir dir;
        KeyValueStore kv(dir.path(), "default");
        Persistence p(kv);
        QCOMPARE(p.loadSettings().settings, settingsDefaults());
        QCOMPARE(p.loadSettings().version, std::nullopt);
        p.saveSessionDrafts({{"s1", "kept"}});
        for (const char* key :
             {"settings", "pending-settings", "local-settings", "profile", "session-permission-modes"})
            kv.set(key, "{not json");
        QCOMPARE(p.loadSettings().settings, settingsDefaults());
        QCOMPARE(p.loadSettings().version, std::nullopt);
        QCOMPARE(p.loadPendingSettings(), QJsonObject{});
        QCOMPARE(p.loadLocalSettings(), localSettingsDefaults());
        QCOMPARE(p.loadProfile(), profileDefaults());
        QVERIFY(p.loadSessionPermissionModes().isEmpty());
        QCOMPARE(p.loadSessionDrafts().value("s1"), QString("kept"));
        // This is valid JSON with a string where viewInline takes a boolean, so the fault lies in
        // one field and not in the whole document.
        kv.set("settings", R"({"settings":{"viewInline":"no"},"version":3})");
        QCOMPARE(p.loadSettings().settings, settingsDefaults()); // wrong type: defaults, version still read
        QCOMPARE(p.loadSettings().version, std::optional<double>(3));
    }

    void corruptFileIsSetAsideAndStoreStartsEmpty() {
        QTemporaryDir dir;
        QFile file(dir.filePath("default.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The JSON stops in the middle of a literal, as after an interrupted write. The store has
        // to keep these bytes under another name and still be able to write a new default.json.
        file.write("{\"settings\": tru");
        file.close();
        KeyValueStore kv(dir.path(), "default");
        QVERIFY(kv.keys().isEmpty());
        QVERIFY(QFile::exists(dir.filePath("default.json.unreadable")));
        kv.set("a", "b");
        QVERIFY(kv.flush());
        KeyValueStore again(dir.path(), "default");
        QCOMPARE(again.get("a"), std::optional<QString>("b"));
    }

    void writesAreCoalescedAtomicAndPrivate() {
        QTemporaryDir dir;
        KeyValueStore kv(dir.path(), "default");
        // Even with no delay the write waits for the event loop. The loop of sets never returns to
        // it, so the file can't exist until QTRY_VERIFY below starts processing events.
        kv.setWriteDelay(0);
        for (int i = 0; i < 100; ++i)
            kv.set("k", QString::number(i));
        QVERIFY(!QFile::exists(kv.filePath())); // nothing written on the caller's path
        QTRY_VERIFY(!kv.hasPendingWrite());
        QFile file(kv.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Of the hundred values set, 0 to 99, only the last is in the file.
        QCOMPARE(QJsonDocument::fromJson(file.readAll()).object().value("k"), QJsonValue("99"));
        // Masking leaves just the three listed permission bits, and comparing with an empty set
        // requires all of them to be off.
        QCOMPARE(file.permissions() &
                     (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        // The trailing dot matters: default.json itself doesn't match, but a leftover file with a
        // further suffix would.
        QVERIFY(!QDir(dir.path()).entryList(QDir::Files).join(',').contains("default.json."));
    }

    // A deferred value is made once for a burst of changes, when it is read or written out, and a plain
    // write replaces it; the generation tells every change apart without reading the value.
    void deferredValuesAreMadeOnceWhenNeeded() {
        QTemporaryDir dir;
        {
            KeyValueStore kv(dir.path(), "default");
            // A minute is far longer than the test runs, so no timed write calls a maker, and made
            // counts only what get() and flush() cause.
            kv.setWriteDelay(60000);
            int made = 0;
            QString state = "a";
            const quint64 start = kv.generation("doc");
            for (int i = 0; i < 5; ++i)
                kv.setDeferred("doc", [&] {
                    ++made;
                    return state;
                });
            QCOMPARE(made, 0);
            QVERIFY(kv.generation("doc") > start);
            QVERIFY(kv.keys().contains("doc"));
            // Changed after the makers were registered and before the first read. Getting "b"
            // shows that the maker runs at the read and not at setDeferred().
            state = "b";
            QCOMPARE(kv.get("doc"), std::optional<QString>("b"));
            QCOMPARE(kv.get("doc"), std::optional<QString>("b"));
            QCOMPARE(made, 1);
            // The same text again is no change; another text, or a removal, is.
            const quint64 settled = kv.generation("doc");
            // Here the value is already made and equal, so the generation stays put. The same call
            // below, made while a maker is pending, still ends with a higher generation than
            // settled.
            kv.set("doc", "b");
            QCOMPARE(kv.generation("doc"), settled);
            kv.setDeferred("doc", [&] {
                ++made;
                return QString("never");
            });
            kv.set("doc", "b"); // replaces the pending maker, even with the text it had before
            QCOMPARE(kv.get("doc"), std::optional<QString>("b"));
            QCOMPARE(made, 1);
            QVERIFY(kv.generation("doc") > settled);
            const quint64 before = kv.generation("doc");
            kv.remove("doc");
            QVERIFY(kv.generation("doc") > before);
            QCOMPARE(kv.get("doc"), std::nullopt);
            kv.setDeferred("doc", [&] {
                ++made;
                return QString("written out");
            });
            // The maker refers to made, which is declared after kv and so is destroyed before it.
            // Flushing here runs the maker while that variable is alive. Its count goes from 1 to
            // 2, since the maker returning "never" was replaced before it could run.
            QVERIFY(kv.flush());
            QCOMPARE(made, 2);
        }
        QCOMPARE(KeyValueStore(dir.path(), "default").get("doc"), std::optional<QString>("written out"));
    }

    void tempTextIsOneShot() {
        QTemporaryDir dir;
        KeyValueStore kv(dir.path(), "default");
        int n = 0;
        Persistence p(
            kv, [] { return qint64(1700000000000); }, [&n] { return n++; });
        // The id joins the clock's value and nine digits drawn one at a time from the second
        // function. That function counts up from 0, which gives 012345678.
        const QString id = p.storeTempText("hand over");
        QCOMPARE(id, QString("temp_1700000000000_012345678"));
        QCOMPARE(kv.get("temp_text_" + id), std::optional<QString>("hand over"));
        QCOMPARE(p.retrieveTempText(id), std::optional<QString>("hand over"));
        // The first retrieval removed the text, so a second one with the same id finds nothing.
        QCOMPARE(p.retrieveTempText(id), std::nullopt);
    }

    void clearRemovesEveryKey() {
        QTemporaryDir dir;
        KeyValueStore kv(dir.path(), "default");
        Persistence p(kv);
        p.saveSessionDrafts({{"s", "d"}});
        p.storeTempText("x");
        p.clearPersistence();
        QVERIFY(kv.keys().isEmpty());
        // An empty key list only describes memory. Flushing and opening the directory again shows
        // that the file was emptied too.
        QVERIFY(kv.flush());
        QVERIFY(KeyValueStore(dir.path(), "default").keys().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPersistence)
#include "test_persistence.moc"
