// The warning a sign-out shows when it would delete what the user has not handed to the server yet.
#include "account/sign_out_loss.h"
#include "text/translations.h"

#include <QScopeGuard>
#include <QTest>

using namespace tandry;

// Compares whole warnings, bullets and line breaks included, so a change in wording, order or
// separators shows up here.
class SignOutLossTest : public QObject {
    Q_OBJECT

private slots:
    // Fixes the language, because the expected texts are literal English and must not depend on
    // the machine's locale.
    void initTestCase() { initTranslations(QString("en"), {}); }

    void texts_data() {
        QTest::addColumn<int>("messages");
        QTest::addColumn<int>("edits");
        QTest::addColumn<int>("drafts");
        QTest::addColumn<bool>("rooms");
        QTest::addColumn<QString>("text");
        const QString head = "It also deletes what this device has not handed to the server yet:";
        // With nothing to lose even the intro is left out, so the expected text is empty.
        QTest::newRow("nothing to lose") << 0 << 0 << 0 << false << QString();
        QTest::newRow("one message") << 1 << 0 << 0 << false << head + "\n• 1 message not sent yet";
        QTest::newRow("messages") << 3 << 0 << 0 << false << head + "\n• 3 messages not sent yet";
        QTest::newRow("one edit") << 0 << 1 << 0 << false
                                  << head + "\n• 1 unsaved edit of tasks or artifacts";
        // The zero in the middle leaves no gap: the edits line is skipped and the drafts follow
        // the message directly.
        QTest::newRow("drafts and a message")
            << 1 << 0 << 3 << false
            << head + "\n• 1 message not sent yet\n• 3 drafts typed into sessions and not sent";
        QTest::newRow("Rooms alone") << 0 << 0 << 0 << true
                                     << head + "\n• Rooms data never synced to the server (channels, agents, "
                                               "conversations)";
        // Fixes the order of the lines: messages, edits, drafts, Rooms.
        QTest::newRow("all four")
            << 2 << 1 << 2 << true
            << head +
                   "\n• 2 messages not sent yet\n• 1 unsaved edit of tasks or artifacts\n• 2 drafts typed "
                   "into sessions and not sent\n• Rooms data never synced to the server (channels, agents, "
                   "conversations)";
    }
    void texts() {
        QFETCH(int, messages);
        QFETCH(int, edits);
        QFETCH(int, drafts);
        QFETCH(bool, rooms);
        QFETCH(QString, text);
        QCOMPARE(signOutLossText(messages, edits, drafts, rooms), text);
    }

    // The warning is in the interface language, with that language's plural forms.
    void translated() {
        initTranslations(QString("ru"), {});
        // A failing QCOMPARE returns from the function early, so the switch back to English sits
        // in a scope guard and happens either way.
        const auto english = qScopeGuard([] { initTranslations(QString("en"), {}); });
        // The two counts need different Russian plural forms: 5 takes the one for many, 2 the one
        // for few. The zero edits add no line in this language either.
        QCOMPARE(signOutLossText(5, 0, 2, false),
                 QString("Также будет удалено то, что это устройство ещё не передало на сервер:\n"
                         "• 5 сообщений, ещё не отправленных\n"
                         "• 2 черновика в сессиях, ещё не отправленных"));
    }
};

QTEST_GUILESS_MAIN(SignOutLossTest)
#include "test_sign_out_loss.moc"
