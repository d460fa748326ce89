// The warning a sign-out shows when it would delete what the user has not handed to the server yet.
#include "account/sign_out_loss.h"

#include <QTest>

using namespace tandry;

class SignOutLossTest : public QObject {
    Q_OBJECT

private slots:
    void texts_data() {
        QTest::addColumn<int>("messages");
        QTest::addColumn<int>("edits");
        QTest::addColumn<int>("drafts");
        QTest::addColumn<QString>("text");
        const QString head = "Signing out deletes what this device keeps for the account. ";
        QTest::newRow("nothing to lose") << 0 << 0 << 0 << QString();
        QTest::newRow("one message") << 1 << 0 << 0
                                     << head + "1 message that has not been sent yet will be lost.";
        QTest::newRow("messages") << 3 << 0 << 0
                                  << head + "3 messages that have not been sent yet will be lost.";
        QTest::newRow("one edit") << 0 << 1 << 0
                                  << head + "1 unsaved edit of a task or artifact will be lost.";
        QTest::newRow("both") << 2 << 4 << 0
                              << head + "2 messages that have not been sent yet and 4 unsaved edits of tasks "
                                        "or artifacts will be lost.";
        QTest::newRow("one draft") << 0 << 0 << 1
                                   << head + "1 draft typed into a session and not sent will be lost.";
        QTest::newRow("drafts and a message") << 1 << 0 << 3
                                              << head + "1 message that has not been sent yet and 3 drafts "
                                                        "typed into sessions and not sent will be "
                                                        "lost.";
        QTest::newRow("all three")
            << 2 << 1 << 2
            << head + "2 messages that have not been sent yet, 1 unsaved edit of a task or "
                      "artifact and 2 drafts typed into sessions and not sent will be lost.";
    }
    void texts() {
        QFETCH(int, messages);
        QFETCH(int, edits);
        QFETCH(int, drafts);
        QFETCH(QString, text);
        QCOMPARE(signOutLossText(messages, edits, drafts), text);
    }
};

QTEST_GUILESS_MAIN(SignOutLossTest)
#include "test_sign_out_loss.moc"
