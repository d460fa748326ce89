/*
 * Pins down which entry leaves a full cache and which entries a cleared session takes with it.
 * LruMap is driven directly with explicit times, while EncryptionCache reads its time from a Clock
 * handed to its constructor, which the tests move by hand where order matters. Cache keys have the
 * form "id:version", and both the lookups in the underlying maps and the clearing by session rely
 * on that form. A randomized run compares LruMap step by step with a simple list that follows the
 * same rule.
 */
#include "encryption/encryption_cache.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace tandry;

namespace {

// A clock the test moves by hand.
struct ManualClock {
    // Shared so that the function given to the cache and the test look at the same counter:
    // raising it here is seen by the cache at its next reading.
    std::shared_ptr<qint64> now = std::make_shared<qint64>(1000);
    // The pointer is captured by value, so the returned clock keeps the counter alive even after
    // the ManualClock is gone.
    Clock clock() const {
        return [now = now] {
            return *now;
        };
    }
};

} // namespace

class TestEncryptionCache : public QObject {
    Q_OBJECT
private slots:
    void boundsAreThePublishedSizes() {
        EncryptionCache cache;
        QCOMPARE(cache.agentStates().bound(), 1000);
        QCOMPARE(cache.metadata().bound(), 1000);
        QCOMPARE(cache.messages().bound(), 1000);
        QCOMPARE(cache.machineMetadata().bound(), 500);
        QCOMPARE(cache.daemonStates().bound(), 500);
    }

    void overflowRemovesExactlyTheLeastRecentlyUsedEntry() {
        ManualClock time;
        EncryptionCache cache(time.clock());
        for (int i = 0; i < 1000; ++i) {
            // The time moves before each insertion, so no two entries tie: s0 is stored at 1001,
            // s1 at 1002 and s999 at 2000.
            ++*time.now;
            cache.setCachedMetadata(QStringLiteral("s%1").arg(i), 1, QJsonValue(i));
        }
        // Reading s0 makes s1 the least recently used.
        ++*time.now;
        QCOMPARE(cache.getCachedMetadata("s0", 1), std::optional(QJsonValue(0)));
        ++*time.now;
        // The 1001st key at time 2002. The read moved s0 to 2001, which leaves s1 with 1002 as the
        // oldest.
        cache.setCachedMetadata("new", 1, QJsonValue("x"));
        QCOMPARE(cache.metadata().size(), 1000);
        QVERIFY(!cache.metadata().contains("s1:1"));
        QVERIFY(cache.metadata().contains("s0:1"));
        QVERIFY(cache.metadata().contains("s2:1"));
        QVERIFY(cache.metadata().contains("new:1"));
    }

    void equalTimesEvictInInsertionOrder() {
        // With a clock that does not move, the first inserted goes; replacing a key keeps its place.
        LruMap<int> map(3);
        map.set("a", 1, 5);
        map.set("b", 2, 5);
        map.set("c", 3, 5);
        // Rewrites the value at the same time 5, so "a" remains the first inserted of three equal
        // entries and is the one that "d" pushes out.
        map.set("a", 10, 5);
        map.set("d", 4, 5);
        QVERIFY(!map.contains("a"));
        // A read at an unchanged time does not move "b" back either, so "e" removes it next.
        QCOMPARE(map.get("b", 5), std::optional(2));
        map.set("e", 5, 5);
        QVERIFY(!map.contains("b"));
        QCOMPARE(map.size(), 3);
    }

    // Against the plain rule, on random steps: the entry with the oldest access time goes, the first inserted
    // of equal ones; reads and writes refresh the time, in place; the clock may stand still or step back.
    void evictsLikeTheScanOverAllEntries() {
        struct Entry {
            QString key;
            int data;
            qint64 time;
        };
        QList<Entry> model; // in insertion order
        // The steps draw from 3 * 8 = 24 keys, three times what the map holds, so evictions are
        // frequent.
        LruMap<int> map(8);
        // The fixed seed repeats the same steps in each run, so a step number from a failure
        // message can be reached again.
        QRandomGenerator random(7);
        qint64 now = 100;
        const auto find = [&](const QString& key) {
            return std::find_if(model.begin(), model.end(), [&](const Entry& e) { return e.key == key; });
        };
        for (int step = 0; step < 20000; ++step) {
            // bounded(4) gives 0 to 3, so the clock moves by -1 to +2 and drifts forward over the
            // run.
            now += int(random.bounded(4)) - 1; // forward, still or back
            const QString key = QString("%1:%2").arg(random.bounded(3)).arg(random.bounded(8));
            switch (random.bounded(6)) {
            case 0:
                // The first two characters are the group digit and its colon, for example "1:",
                // which takes out up to eight keys at once.
                map.removeWithPrefix(key.left(2));
                model.removeIf([&](const Entry& e) { return e.key.startsWith(key.left(2)); });
                break;
            case 1:
            case 2: {
                const auto found = find(key);
                const std::optional<int> expected =
                    found == model.end() ? std::nullopt : std::optional(found->data);
                // The time is overwritten, not raised to a maximum: a read after the clock stepped
                // back makes the entry older than it was.
                if (found != model.end())
                    found->time = now;
                QCOMPARE(map.get(key, now), expected);
                break;
            }
            default:
                // Half of the draws (3, 4 and 5) land here. The step number serves as the value,
                // so a stale value from an earlier write is noticed on a later read.
                map.set(key, step, now);
                if (const auto found = find(key); found != model.end()) {
                    *found = {key, step, now};
                } else {
                    // The new entry is appended before the oldest is sought, so it takes part
                    // itself. If the clock stepped back below the other times, the entry just
                    // written is the one to go, and LruMap has to agree.
                    model.append({key, step, now});
                    if (model.size() > 8)
                        model.erase(
                            std::min_element(model.begin(), model.end(),
                                             [](const Entry& a, const Entry& b) { return a.time < b.time; }));
                }
            }
            // Equal sizes together with the presence of each model key mean that the two hold
            // exactly the same keys.
            QCOMPARE(map.size(), model.size());
            for (const Entry& e : model)
                QVERIFY2(map.contains(e.key),
                         qPrintable(QString("step %1: %2 evicted early").arg(step).arg(e.key)));
        }
    }

    void replacingAKeyRefreshesItsTime() {
        LruMap<int> map(2);
        map.set("a", 1, 1);
        map.set("b", 2, 2);
        map.set("a", 3, 3);
        // At this point "a" has time 3 and "b" time 2, so the third key removes "b" although "a"
        // was inserted first.
        map.set("c", 4, 4);
        QVERIFY(!map.contains("b"));
        QCOMPARE(map.get("a", 5), std::optional(3));
    }

    void machineMapsHoldFiveHundred() {
        ManualClock time;
        EncryptionCache cache(time.clock());
        // 600 versions go into maps of 500, so versions 0 to 99 are evicted and 100 to 599 remain.
        for (int i = 0; i < 600; ++i) {
            ++*time.now;
            cache.setCachedMachineMetadata("m", i, QJsonValue(i));
            cache.setCachedDaemonState("m", i, QJsonValue::Null);
        }
        QCOMPARE(cache.machineMetadata().size(), 500);
        QCOMPARE(cache.daemonStates().size(), 500);
        QVERIFY(!cache.machineMetadata().contains("m:99"));
        QVERIFY(cache.machineMetadata().contains("m:100"));
        // A cached null is a hit, not a miss.
        QCOMPARE(cache.getCachedDaemonState("m", 599), std::optional(QJsonValue(QJsonValue::Null)));
        QCOMPARE(cache.getCachedDaemonState("m", 0), std::nullopt);
    }

    void clearingASessionStopsAtTheColon() {
        EncryptionCache cache;
        // "abcd" extends the cleared id and "ab" is a beginning of it. A comparison without the
        // colon would take "abcd:1" along with "abc:1".
        for (const QString id : {"abc", "abcd", "ab"}) {
            for (qint64 version : {1, 2}) {
                cache.setCachedMetadata(id, version, QJsonValue(id));
                cache.setCachedAgentState(id, version, QJsonValue(id));
            }
        }
        // The message id is chosen to look like a key of the cleared session, so it would vanish
        // if clearing touched the message map.
        cache.setCachedMessage("abc:1", DecryptedMessage{"abc:1", 1, std::nullopt, QJsonValue("hi"), 5});
        cache.clearSessionCache("abc");
        for (qint64 version : {1, 2}) {
            QCOMPARE(cache.getCachedMetadata("abc", version), std::nullopt);
            QCOMPARE(cache.getCachedAgentState("abc", version), std::nullopt);
            QCOMPARE(cache.getCachedMetadata("abcd", version), std::optional(QJsonValue("abcd")));
            QCOMPARE(cache.getCachedAgentState("ab", version), std::optional(QJsonValue("ab")));
        }
        QVERIFY(cache.getCachedMessage("abc:1").has_value()); // messages stay
    }
};

QTEST_GUILESS_MAIN(TestEncryptionCache)
#include "test_encryption_cache.moc"
