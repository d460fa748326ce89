#include "memory/core_dumps.h"

#include <QTest>

#include <sys/prctl.h>

// What main calls first: afterwards the process is not dumpable.
class TestCoreDumps : public QObject {
    Q_OBJECT

private slots:
    void theProcessIsNoLongerDumpable() {
        QCOMPARE(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1); // as every process starts
        QVERIFY(tandry::memory::forbidCoreDumps());
        QCOMPARE(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
    }
};

QTEST_GUILESS_MAIN(TestCoreDumps)
#include "test_core_dumps.moc"
