// A copied secret leaves the clipboard after a while, unless the user copied something else meanwhile.
#include "settings/secret_clipboard.h"
#include "support/virtual_scheduler.h"

#include <QTest>

using namespace tandry;

namespace {

// Checks the secret copier with a clipboard held in memory and a scheduler whose time moves only
// when a test advances it, so a minute's wait takes no real time. The fake can refuse a copy, and
// it counts clears, which tells a clipboard that was never touched from one that was emptied.
class FakeClipboard : public ClipboardAccess {
public:
    QString text() const override { return content; }
    bool setText(const QString& text) override {
        if (refuse)
            return false;
        content = text;
        return true;
    }
    void clear() override {
        content.clear();
        ++clears;
    }
    QString content;
    bool refuse = false;
    int clears = 0;
};

} // namespace

class TestSecretClipboard : public QObject {
    Q_OBJECT

private slots:
    void clearing_data() {
        QTest::addColumn<QString>("copiedLater"); // what the user copies at 30 s ("" for nothing)
        QTest::addColumn<QString>("left");        // on the clipboard after 60 s
        QTest::newRow("nothing else copied: cleared") << ""
                                                      << "";
        QTest::newRow("other text copied: kept") << "notes"
                                                 << "notes";
    }
    void clearing() {
        QFETCH(QString, copiedLater);
        QFETCH(QString, left);
        FakeClipboard clipboard;
        testing::VirtualScheduler timers;
        SecretClipboard secrets(clipboard, timers, 60000);
        QVERIFY(secrets.copy("ABCDE-FGHIJ"));
        QCOMPARE(clipboard.content, QString("ABCDE-FGHIJ"));
        timers.advanceBy(30000);
        QCOMPARE(clipboard.content, QString("ABCDE-FGHIJ"));
        // Written straight to the clipboard, past the copier, as another program would do it; the
        // copier's timer keeps running.
        if (!copiedLater.isEmpty())
            clipboard.setText(copiedLater);
        // Brings the time to exactly 60000 ms, the moment the timer is due.
        timers.advanceBy(30000);
        QCOMPARE(clipboard.content, left);
    }

    // The first timer would be due at 60 s and the second at 110 s. The same text is copied twice
    // on purpose: a leftover first timer would find its own secret and clear it early, so the
    // check at 100 s holds only if that timer was cancelled.
    void copyingAgainRestartsTheWait() {
        FakeClipboard clipboard;
        testing::VirtualScheduler timers;
        SecretClipboard secrets(clipboard, timers, 60000);
        secrets.copy("secret");
        timers.advanceBy(50000);
        secrets.copy("secret");
        timers.advanceBy(50000);
        QCOMPARE(clipboard.content, QString("secret"));
        timers.advanceBy(10000);
        QCOMPARE(clipboard.content, QString());
        QCOMPARE(clipboard.clears, 1);
    }

    void failedCopyLeavesNoTimer() {
        FakeClipboard clipboard;
        clipboard.refuse = true;
        // Stands for what the user already had on the clipboard; a refused copy must neither
        // replace it nor start a timer that could clear it later.
        clipboard.content = "mine";
        testing::VirtualScheduler timers;
        SecretClipboard secrets(clipboard, timers, 60000);
        QVERIFY(!secrets.copy("secret"));
        QCOMPARE(timers.pending(), 0);
        QCOMPARE(clipboard.content, QString("mine"));
    }

    void endedCopierTouchesNothing() {
        FakeClipboard clipboard;
        testing::VirtualScheduler timers;
        {
            // The inner scope ends the copier while the clipboard and scheduler live on, so
            // advancing the time afterwards would run a callback left behind.
            SecretClipboard secrets(clipboard, timers, 60000);
            secrets.copy("secret");
        }
        timers.advanceBy(60000);
        QCOMPARE(clipboard.clears, 0);
    }
};

// No GUI application is needed, since the fake replaces the system clipboard.
QTEST_GUILESS_MAIN(TestSecretClipboard)
#include "test_secret_clipboard.moc"
