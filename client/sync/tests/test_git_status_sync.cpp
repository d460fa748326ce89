#include "store/key_value_store.h"
#include "store/persistence.h"
#include "store/storage.h"
#include "support/virtual_scheduler.h"
#include "sync/git_status_sync.h"
#include "sync/timing.h"

#include <QCoroTask>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

using namespace tandry;
using tandry::testing::VirtualScheduler;

// A project's runner (one per machine and folder) against a shell that answers at once.
class GitStatusSyncTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<KeyValueStore> kv;
    std::unique_ptr<Persistence> persistence;
    std::unique_ptr<Storage> storage;
    VirtualScheduler clock;
    QStringList asked; // the session each shell call ran for
    QString listing;   // what the file listing prints

    static Session projectSession(const QString& id) {
        Session session;
        session.record = {{"id", id}, {"createdAt", 1}, {"updatedAt", 1}, {"active", true}, {"activeAt", 1}};
        session.metadata = QJsonObject{{"machineId", "m1"}, {"path", "/work/app"}};
        return session;
    }

    std::unique_ptr<GitStatusSync> makeSync() {
        RemoteShell shell;
        shell.bash = [this](QString sessionId, QString command, QString, int) -> QCoro::Task<ShellResult> {
            asked << sessionId;
            ShellResult result;
            result.success = true;
            result.exitCode = 0;
            if (command.contains(QLatin1String(" status ")))
                result.stdoutText =
                    QStringLiteral("# branch.head main\n1 .M N... 100644 100644 100644 a b f.txt\n");
            co_return result;
        };
        shell.ripgrep = [this](QString, QStringList) -> QCoro::Task<RipgrepResult> {
            co_return RipgrepResult{true, listing, std::nullopt};
        };
        return std::make_unique<GitStatusSync>(
            *storage, shell, [] { return qint64(1000); }, backoffOn(&clock, [] { return 0.0; }), &clock);
    }

private slots:
    void init() {
        kv = std::make_unique<KeyValueStore>(dir.path(), "default");
        persistence = std::make_unique<Persistence>(*kv);
        Storage::Hooks hooks;
        hooks.standalone = true;
        storage = std::make_unique<Storage>(*persistence, hooks);
        asked.clear();
    }

    // The session that made the project's runner is deleted while another of the project remains: the
    // runner goes on from the one that is left.
    void theRunnerOutlivesTheSessionThatMadeIt() {
        storage->applySessions({projectSession("first"), projectSession("second")});
        const auto git = makeSync();
        git->getSync("first");
        QCoro::waitFor(git->getSync("second").invalidateAndAwait());
        QCOMPARE(storage->state().sessionGitStatus.value("second").toObject().value("branch").toString(),
                 QString("main"));

        storage->deleteSession("first");
        git->clearForSession("first");
        asked.clear();
        storage->applyGitStatus("second", QJsonValue::Null);
        git->invalidate("second");
        QCoro::waitFor(git->awaitIdle());
        QVERIFY(!asked.isEmpty());
        QCOMPARE(asked.filter("first"), QStringList{});
        QCOMPARE(storage->state().sessionGitStatus.value("second").toObject().value("modifiedCount").toInt(),
                 1);
    }

    // A big list is matched away from the loop: the answers are those of the index itself, small list or big.
    void searchesGiveTheIndexsAnswersAtAnySize_data() {
        QTest::addColumn<int>("files");
        QTest::newRow("small, on the loop") << 200;
        QTest::newRow("big, on the thread pool") << 8000;
    }
    void searchesGiveTheIndexsAnswersAtAnySize() {
        QFETCH(int, files);
        QStringList lines;
        for (int i = 0; i < files; ++i)
            lines << QStringLiteral("src/part%1/file%2.cpp").arg(i / 40).arg(i);
        listing = lines.join('\n');
        storage->applySessions({projectSession("first")});
        const auto git = makeSync();
        FileIndex direct;
        direct.setItems(fileItemsFromListing(listing));
        for (const QString query : {"file12", "part3 cpp", "", "zzz"}) {
            const QList<FileItem> found = QCoro::waitFor(git->searchFiles("first", query, 10));
            QCOMPARE(found, direct.search(query, 10));
        }
        QCOMPARE(git->fileListings(), 1);
    }

    // The owner and the store go while a big search waits for the thread pool: the caller still gets the
    // index's answer, and nothing of what is gone is touched (run under the address sanitizer).
    void aSearchOnThePoolOutlivesItsOwner() {
        QStringList lines;
        for (int i = 0; i < 8000; ++i)
            lines << QStringLiteral("src/part%1/file%2.cpp").arg(i / 40).arg(i);
        listing = lines.join('\n');
        FileIndex direct;
        direct.setItems(fileItemsFromListing(listing));
        storage->applySessions({projectSession("first")});
        auto git = makeSync();

        // The pool's one thread is held, so the search is still queued when its owner goes.
        QThreadPool* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        QSemaphore gate;
        QFuture<void> blocker = QtConcurrent::run([&gate] { gate.acquire(); });
        QCoro::Task<QList<FileItem>> search = git->searchFiles("first", "file12", 10);
        git.reset();
        storage.reset();
        gate.release();
        const QList<FileItem> found = QCoro::waitFor(std::move(search));
        blocker.waitForFinished();
        pool->setMaxThreadCount(threads);
        QCOMPARE(found, direct.search("file12", 10));
    }
};

QTEST_GUILESS_MAIN(GitStatusSyncTest)
#include "test_git_status_sync.moc"
