#include "native/link_opener.h"
#include "native/single_instance.h"
#include "native/tandry_link.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tandry::shell;

namespace {

// A later launch is another process: forward from another thread while this one serves the running side.
bool forwardFromElsewhere(const SingleInstance& later, const QString& message, int timeoutMs) {
    std::atomic<bool> forwarded{false};
    std::unique_ptr<QThread> thread(
        QThread::create([&] { forwarded = later.forwardToRunning(message, timeoutMs); }));
    thread->start();
    while (!thread->isFinished())
        QTest::qWait(10);
    thread->wait();
    return forwarded;
}

} // namespace

class TestLinks : public QObject {
    Q_OBJECT
private slots:
    void normalizeExternalUrl_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url");
        QTest::newRow("trimmed") << "  https://example.com  "
                                 << "https://example.com";
        QTest::newRow("bare host") << "example.com/a"
                                   << "https://example.com/a";
        QTest::newRow("other scheme kept") << "ftp://example.com"
                                           << "ftp://example.com";
        QTest::newRow("scheme any case") << "HTTP://example.com"
                                         << "HTTP://example.com";
        QTest::newRow("mailto kept") << "mailto:a@b"
                                     << "mailto:a@b";
        QTest::newRow("tel kept") << "tel:+123"
                                  << "tel:+123";
        QTest::newRow("scheme must start with a letter") << "1a://x"
                                                         << "https://1a://x";
    }
    void normalizeExternalUrl() {
        QFETCH(QString, text);
        QFETCH(QString, url);
        QCOMPARE(tandry::shell::normalizeExternalUrl(text), url);
    }

    void tandryLinksRouteToScreens_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("route");
        QTest::newRow("new") << "tandry://new"
                             << "/new";
        QTest::newRow("new with slash") << "tandry://new/"
                                        << "/new";
        QTest::newRow("session") << "tandry://session/abc-123"
                                 << "/session/abc-123";
        QTest::newRow("session id stays one segment") << "tandry://session/a%2Fb"
                                                      << "/session/a%2Fb";
        QTest::newRow("scheme case") << "TANDRY://session/x"
                                     << "/session/x";
        QTest::newRow("no id") << "tandry://session/"
                               << "";
        QTest::newRow("two segments") << "tandry://session/a/b"
                                      << "";
        QTest::newRow("unknown screen") << "tandry://settings"
                                        << "";
        QTest::newRow("other scheme") << "https://session/x"
                                      << "";
        // What the companion prints: the terminal's key as the query.
        QTest::newRow("terminal") << "tandry://terminal?AbC-_123xyz"
                                  << "/terminal?AbC-_123xyz";
        QTest::newRow("terminal key with padding") << "tandry://terminal?AbC="
                                                   << "/terminal?AbC=";
        QTest::newRow("terminal without key") << "tandry://terminal"
                                              << "/terminal";
        QTest::newRow("terminal key cannot add a route") << "tandry://terminal?a/../b#x"
                                                         << "";
        QTest::newRow("terminal with a path") << "tandry://terminal/connect?abc"
                                              << "";
    }
    void tandryLinksRouteToScreens() {
        QFETCH(QString, link);
        QFETCH(QString, route);
        QCOMPARE(routeForTandryLink(link).value_or(QString()), route);
    }

    void laterLaunchHandsItsLinkToTheRunningOne() {
        QTemporaryDir folder;
        const QString path = folder.path() + "/tandry.sock";
        SingleInstance first(path);
        SingleInstance second(path);
        QVERIFY(!forwardFromElsewhere(second, "tandry://new", 200)); // nobody runs yet
        QVERIFY(first.claim());
        QVERIFY(!second.claim()); // launched at the same moment: only one of the two runs
        QSignalSpy received(&first, &SingleInstance::messageReceived);
        QVERIFY(forwardFromElsewhere(second, "tandry://session/abc", 2000));
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toString(), QString("tandry://session/abc"));
    }

    void aSocketLeftBehindIsTakenOverOnlyByTheLockHolder() {
        QTemporaryDir folder;
        const QString path = folder.path() + "/tandry.sock";
        {
            // An ended instance's socket file, still on disk.
            QFile stale(path);
            QVERIFY(stale.open(QIODevice::WriteOnly));
        }
        SingleInstance running(path);
        QVERIFY(running.claim());
        QSignalSpy received(&running, &SingleInstance::messageReceived);
        SingleInstance later(path);
        QVERIFY(!later.claim()); // does not remove the running one's socket
        QVERIFY(forwardFromElsewhere(later, "tandry://new", 2000));
        QCOMPARE(received.count(), 1);
    }

    void aLaunchTakesOverFromOneThatIsEnding() {
        QTemporaryDir folder;
        const QString path = folder.path() + "/tandry.sock";
        // An instance on its way out: its socket is gone, its lock not yet released.
        const int ending = ::open(QFile::encodeName(path + ".lock").constData(), O_RDWR | O_CREAT, 0600);
        QVERIFY(ending >= 0);
        QVERIFY(::flock(ending, LOCK_EX | LOCK_NB) == 0);
        std::atomic<int> outcome{-1};
        // The later launch is another process: it lives and ends on its own thread.
        std::unique_ptr<QThread> thread(QThread::create([&] {
            SingleInstance later(path);
            outcome = int(later.launch("tandry://session/abc", 3000));
        }));
        thread->start();
        QTest::qWait(300);
        ::close(ending);
        QVERIFY(thread->wait(5000));
        QCOMPARE(outcome.load(), int(SingleInstance::Launch::Running)); // runs rather than giving up
    }

    void onlyWholeLinesOfALinksLengthAreTaken() {
        QTemporaryDir folder;
        const QString path = folder.path() + "/tandry.sock";
        SingleInstance running(path);
        QVERIFY(running.claim());
        QSignalSpy received(&running, &SingleInstance::messageReceived);
        const QByteArray longest = "tandry://session/" + QByteArray(4000, 'a');
        const struct {
            QByteArray sent;
            bool taken;
        } cases[] = {{longest + "\n", true}, {longest + QByteArray(200, 'a') + "\n", false}};
        for (const auto& [sent, taken] : cases) {
            received.clear();
            QLocalSocket socket;
            socket.connectToServer(path);
            QVERIFY(socket.waitForConnected(1000));
            socket.write(sent);
            // The running side ends the connection once it has taken the line or refused it.
            QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QLocalSocket::UnconnectedState, 10000);
            QCOMPARE(received.count(), taken ? 1 : 0);
            if (taken)
                QCOMPARE(received.first().first().toString().toUtf8(), sent.trimmed());
        }
    }

    void bothEndsRefuseAnotherUser() {
        QTemporaryDir folder;
        const QString path = folder.path() + "/tandry.sock";
        // The running one expects a user this test does not run as: it drops the connection unread.
        SingleInstance running(path, SingleInstance::currentUser() + 1);
        QVERIFY(running.claim());
        QSignalSpy received(&running, &SingleInstance::messageReceived);
        SingleInstance later(path);
        // Refused by the running side dropping the connection, long before the time limit.
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!forwardFromElsewhere(later, "tandry://session/secret", 20000));
        QVERIFY(clock.elapsed() < 20000);
        QCOMPARE(received.count(), 0);

        // The later launch expects another user than the one listening: it sends nothing.
        QTemporaryDir otherFolder;
        const QString otherPath = otherFolder.path() + "/tandry.sock";
        SingleInstance listening(otherPath);
        QVERIFY(listening.claim());
        QSignalSpy heard(&listening, &SingleInstance::messageReceived);
        SingleInstance suspicious(otherPath, SingleInstance::currentUser() + 1);
        QVERIFY(!forwardFromElsewhere(suspicious, "tandry://session/secret", 500));
        // A launch of the right user afterwards is heard, and only it: the listener read everything before
        // it.
        SingleInstance trusted(otherPath);
        QVERIFY(forwardFromElsewhere(trusted, "tandry://new", 10000));
        QTRY_COMPARE_WITH_TIMEOUT(heard.count(), 1, 10000);
        QCOMPARE(heard.first().first().toString(), QString("tandry://new"));
    }

    void theSocketFolderIsPrivate() {
        QTemporaryDir base;
        const uid_t me = SingleInstance::currentUser();
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(base.path()));
        ::chmod(QFile::encodeName(base.path()).constData(), 0700);
        QVERIFY(SingleInstance::defaultSocketPath().value_or(QString()).startsWith(base.path() + "/tandry-"));

        // Without a runtime folder: a private folder of ours in the temporary folder.
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(base.path()));
        const auto fallback = SingleInstance::defaultSocketPath();
        qunsetenv("TMPDIR");
        QVERIFY(fallback);
        const QString made = base.path() + QString("/tandry-%1").arg(me);
        QVERIFY(fallback->startsWith(made + "/"));
        QCOMPARE(QFileInfo(made).permissions() & 0x0077, QFileDevice::Permissions());

        // A folder others may enter, a link or a file in its place is refused.
        QVERIFY(QDir().mkpath(base.path() + "/open"));
        ::chmod(QFile::encodeName(base.path() + "/open").constData(), 0777);
        QVERIFY(QFile::link(made, base.path() + "/link"));
        QFile(base.path() + "/file").open(QIODevice::WriteOnly);
        for (const char* name : {"/open", "/link", "/file"})
            QVERIFY2(!ensurePrivateFolder(base.path() + name, me), name);
        QVERIFY(!ensurePrivateFolder(made, me + 1)); // owned by someone else
        QVERIFY(ensurePrivateFolder(made, me));
    }
};

QTEST_GUILESS_MAIN(TestLinks)
#include "test_links.moc"
