/*
 * Tests the mapping from a window's visible, minimised and focused flags to an app state and a
 * looking flag, one row for each condition.
 */
#include "sync/app_presence.h"

#include <QTest>

using namespace tandry;

Q_DECLARE_METATYPE(tandry::AppPresence)

class AppPresenceTest : public QObject {
    Q_OBJECT

private slots:
    void windowConditionToPresence_data() {
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("minimised");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QString>("appState");
        QTest::addColumn<bool>("looking");
        QTest::newRow("focused") << true << false << true << "active" << true;
        // The two results are separate: losing the focus ends looking but leaves the app active.
        QTest::newRow("another window has the focus") << true << false << false << "active" << false;
        // Being minimised outweighs being visible, which is still true here.
        QTest::newRow("minimised") << true << true << false << "background" << false;
        QTest::newRow("hidden") << false << false << false << "background" << false;
    }
    void windowConditionToPresence() {
        QFETCH(bool, visible);
        QFETCH(bool, minimised);
        QFETCH(bool, focused);
        QFETCH(QString, appState);
        QFETCH(bool, looking);
        // The outer parentheses keep the macro from splitting the braced value at its comma.
        QCOMPARE(appPresenceOf({visible, minimised, focused}), (AppPresence{appState, looking}));
    }
};

QTEST_GUILESS_MAIN(AppPresenceTest)
#include "test_app_presence.moc"
