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

// Answers after a short wait; records what it was asked.
class SlowSource : public SuggestionSource {
public:
    QStringList asked;
    QCoro::Task<QList<Suggestion>> suggestions(QString, QString word) override {
        asked.append(word);
        QTimer timer;
        timer.start(30);
        co_await timer;
        co_return QList<Suggestion>{{Suggestion::Kind::Command, word, word, word, {}, false}};
    }
};

} // namespace

// The composer closes while its work runs: searches in flight and waiting, files being read on the thread
// pool. Their results land nowhere and nothing touches the gone objects (the abandoned coroutine frames are
// left unfreed, hence no leak check for this test).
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
        QTest::qWait(120);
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
        // The reads end on the pool; what they hand back reaches the loop and must find nothing to touch.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30'000));
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestOwnerLifetime)
#include "test_owner_lifetime.moc"
