#include "composer/session_composer_model.h"
#include "composer/suggestion_engine.h"

#include <QCoroTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <memory>

using namespace tandry::composer;

namespace {

// Answers after a short wait; records what it was asked and how many answers it gave.
class SlowSource : public SuggestionSource {
public:
    QStringList asked;
    int answered = 0;
    QCoro::Task<QList<Suggestion>> suggestions(QString, QString word) override {
        asked.append(word);
        QTimer timer;
        timer.start(30);
        co_await timer;
        ++answered;
        co_return QList<Suggestion>{{Suggestion::Kind::Command, word, word, word, {}, false}};
    }
};

} // namespace

// The composer closes while its work runs: searches in flight and waiting, files being read on the thread
// pool. Their results land nowhere, nothing touches the gone objects, and their coroutine frames are freed
// (the asan preset checks leaks).
class TestOwnerLifetime : public QObject {
    Q_OBJECT

private slots:
    void engineGoneBeforeResults() {
        auto source = std::make_shared<SlowSource>();
        auto engine = std::make_unique<SuggestionEngine>();
        engine->setSource(source);
        engine->update("/a", 2, 2);
        engine->update("/ab", 3, 3);
        engine.reset();
        // The search waiting for "/ab" would start as the one in flight answers.
        QTRY_COMPARE_WITH_TIMEOUT(source->answered, 1, 10000);
        QCOMPARE(source->asked, QStringList{"/a"});
    }

    void modelGoneWhileFilesAreRead() {
        QTemporaryDir dir;
        QStringList names{"a.bin", "b.bin", "c.bin"};
        QList<QUrl> urls;
        for (const QString& name : names) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.resize(8'000'000);
            urls.append(QUrl::fromLocalFile(file.fileName()));
        }
        auto model = std::make_unique<SessionComposerModel>();
        model->addFiles(urls);
        model->addDropped(urls);
        QVERIFY(model->preparing());
        model.reset();
        // The reads end on the pool; what they hand back reaches the loop and must find nothing to touch
        // (the asan preset sees any touch, and any frame left behind).
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30'000));
        // Each read posted its end to the loop before its thread was done: a call posted now runs after them.
        bool delivered = false;
        QMetaObject::invokeMethod(
            this, [&delivered] { delivered = true; }, Qt::QueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT(delivered, 10000);
    }
};

QTEST_GUILESS_MAIN(TestOwnerLifetime)
#include "test_owner_lifetime.moc"
