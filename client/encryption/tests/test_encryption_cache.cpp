#include "encryption/encryption_cache.h"

#include <QTest>

using namespace tandry;

namespace {

// A clock the test moves by hand.
struct ManualClock {
    std::shared_ptr<qint64> now = std::make_shared<qint64>(1000);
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
            ++*time.now;
            cache.setCachedMetadata(QStringLiteral("s%1").arg(i), 1, QJsonValue(i));
        }
        // Reading s0 makes s1 the least recently used.
        ++*time.now;
        QCOMPARE(cache.getCachedMetadata("s0", 1), std::optional(QJsonValue(0)));
        ++*time.now;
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
        map.set("a", 10, 5);
        map.set("d", 4, 5);
        QVERIFY(!map.contains("a"));
        QCOMPARE(map.get("b", 5), std::optional(2));
        map.set("e", 5, 5);
        QVERIFY(!map.contains("b"));
        QCOMPARE(map.size(), 3);
    }

    void replacingAKeyRefreshesItsTime() {
        LruMap<int> map(2);
        map.set("a", 1, 1);
        map.set("b", 2, 2);
        map.set("a", 3, 3);
        map.set("c", 4, 4);
        QVERIFY(!map.contains("b"));
        QCOMPARE(map.get("a", 5), std::optional(3));
    }

    void machineMapsHoldFiveHundred() {
        ManualClock time;
        EncryptionCache cache(time.clock());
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
        for (const QString id : {"abc", "abcd", "ab"}) {
            for (qint64 version : {1, 2}) {
                cache.setCachedMetadata(id, version, QJsonValue(id));
                cache.setCachedAgentState(id, version, QJsonValue(id));
            }
        }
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
