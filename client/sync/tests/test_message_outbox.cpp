// The outbox's stored messages as they load.
#include "keyvalue/key_value_folder.h"
#include "sync/message_outbox.h"

#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace tandry;

class TestMessageOutbox : public QObject {
    Q_OBJECT

private slots:
    // A stored time no qint64 holds (only damage writes one) keeps its message, at the nearest time, so it
    // still goes out after the others written before it, and is stored again as the same message.
    void aTimePastEveryQint64KeepsItsMessage_data() {
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<qint64>("at");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("far in the future")
            << "1e300" << std::numeric_limits<qint64>::max() << QStringList{"usual", "damaged"};
        QTest::newRow("just past the last")
            << "9223372036854775808" << std::numeric_limits<qint64>::max() << QStringList{"usual", "damaged"};
        QTest::newRow("far in the past")
            << "-1e300" << std::numeric_limits<qint64>::min() << QStringList{"damaged", "usual"};
    }
    void aTimePastEveryQint64KeepsItsMessage() {
        QFETCH(QString, createdAt);
        QFETCH(qint64, at);
        QFETCH(QStringList, order);
        QTemporaryDir folder;
        KeyValueFolder store(folder.path() + "/outbox");
        store.set("usual",
                  R"({"sid":"s","message":"c2VhbGVk","permissionMode":"default","createdAt":1700000000000})");
        store.set("damaged", R"({"sid":"s","message":"c2VhbGVk","permissionMode":"default","createdAt":)" +
                                 createdAt + "}");
        MessageOutbox outbox(&store);
        int unreadable = -1;
        const QList<OutboxMessage> loaded = outbox.load(&unreadable);
        QCOMPARE(unreadable, 0);
        QCOMPARE(loaded.size(), 2);
        QCOMPARE((QStringList{loaded[0].localId, loaded[1].localId}), order);
        const OutboxMessage damaged = loaded[order.indexOf("damaged")];
        QCOMPARE(damaged.createdAt, at);

        outbox.put(damaged);
        QVERIFY(outbox.load().contains(damaged));
    }
};

QTEST_GUILESS_MAIN(TestMessageOutbox)
#include "test_message_outbox.moc"
