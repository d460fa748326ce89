#include "voice/threaded_microphone.h"

#include <QPointer>
#include <QTest>

using namespace tandry::voice;

namespace {

// A capture source that says which thread opened it and sends what it is told to, from its own thread.
class ScriptedSource : public Microphone {
public:
    bool available = true;
    bool opened = false;
    QThread* openedOn = nullptr;
    QThread* closedOn = nullptr;
    bool open() override {
        openedOn = QThread::currentThread();
        opened = available;
        return opened;
    }
    void close() override {
        closedOn = QThread::currentThread();
        opened = false;
    }
    bool isOpen() const override { return opened; }
    // Called from the test thread: the chunks are sent from the source's own thread, as a device would.
    void sendLater(const QList<QByteArray>& chunks) {
        QMetaObject::invokeMethod(this, [this, chunks] {
            for (const QByteArray& chunk : chunks)
                emit captured(chunk);
        });
    }
    void loseLater() {
        QMetaObject::invokeMethod(this, [this] {
            opened = false;
            emit lost("The microphone was disconnected");
        });
    }
};

} // namespace

class TestThreadedMicrophone : public QObject {
    Q_OBJECT

    ScriptedSource* source = nullptr;
    ThreadedMicrophone::Factory factory() {
        return [this] {
            auto made = std::make_unique<ScriptedSource>();
            source = made.get();
            return made;
        };
    }

private slots:
    void capturesOffTheOwnersThreadAndDeliversInOrderOnIt() {
        ThreadedMicrophone microphone(factory());
        QList<QByteArray> got;
        QList<QThread*> deliveredOn;
        connect(&microphone, &Microphone::captured, this, [&](const QByteArray& pcm) {
            got << pcm;
            deliveredOn << QThread::currentThread();
        });
        QVERIFY(microphone.open());
        QVERIFY(microphone.isOpen());
        QCOMPARE(source->openedOn, microphone.captureThread());
        QVERIFY(source->openedOn != QThread::currentThread());
        source->sendLater({"a", "b", "c"});
        QTRY_COMPARE_WITH_TIMEOUT(got.size(), 3, 10000);
        QCOMPARE(got, (QList<QByteArray>{"a", "b", "c"}));
        QCOMPARE(deliveredOn, (QList<QThread*>(3, QThread::currentThread())));

        // Closed, it is closed on its thread, and what was still under way is dropped.
        source->sendLater({"late"});
        microphone.close();
        QVERIFY(!microphone.isOpen());
        QCOMPARE(source->closedOn, microphone.captureThread());
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(got.size(), 3);

        // Opened again, it delivers again.
        QVERIFY(microphone.open());
        source->sendLater({"d"});
        QTRY_COMPARE_WITH_TIMEOUT(got.size(), 4, 10000);
    }

    void noDeviceIsAFailedOpen() {
        ThreadedMicrophone microphone([] { return std::unique_ptr<Microphone>(); });
        QVERIFY(!microphone.open());
        QVERIFY(!microphone.isOpen());
        ThreadedMicrophone refusing(factory());
        refusing.open();
        refusing.close();
        source->available = false;
        QVERIFY(!refusing.open());
        QVERIFY(!refusing.isOpen());
    }

    void aLostDeviceIsToldOnceAndLeavesItClosed() {
        ThreadedMicrophone microphone(factory());
        QStringList lost;
        connect(&microphone, &Microphone::lost, this, [&](const QString& message) { lost << message; });
        QVERIFY(microphone.open());
        source->loseLater();
        QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, 10000);
        QCOMPARE(lost.first(), QString("The microphone was disconnected"));
        QVERIFY(!microphone.isOpen());
    }

    // Ending with the microphone open closes it on its own thread and stops that thread.
    void endingWhileOpenStopsTheThread() {
        auto microphone = std::make_unique<ThreadedMicrophone>(factory());
        QVERIFY(microphone->open());
        QPointer<QThread> thread = microphone->captureThread();
        microphone.reset();
        QVERIFY(thread.isNull());
    }
};

QTEST_GUILESS_MAIN(TestThreadedMicrophone)
#include "test_threaded_microphone.moc"
