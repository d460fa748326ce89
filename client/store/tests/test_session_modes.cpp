/*
 * Checks how a session's stored modes become the modes shown, and which status states let Escape
 * stop the agent. One stored value is put into permission, model and effort alike, so the three
 * must follow the same fallback rule.
 */
#include "store/session_modes.h"

#include <QTest>

using namespace tandry;

// The modes a composer shows, one mapping for the session screen, its composer and the messages sent, and
// when Escape may stop the agent.
class SessionModesTest : public QObject {
    Q_OBJECT

private slots:
    void modesDefaultWhenTheSessionHasNone_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << std::optional<QString>() << "default";
        // This optional is set but holds empty text, which must fall back just as an unset one
        // does.
        QTest::newRow("empty") << std::optional<QString>(QString()) << "default";
        QTest::newRow("set") << std::optional<QString>("haiku") << "haiku";
    }
    void modesDefaultWhenTheSessionHasNone() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, shown);
        Session session;
        // The same text serves as permission, model and effort, so "haiku" must come through even
        // as a permission: the mapping does not check values against a list.
        session.permissionMode = stored;
        session.modelMode = stored;
        session.effortMode = stored;
        const EffectiveModes modes = effectiveModes(&session);
        QCOMPARE(modes.permission, shown);
        QCOMPARE(modes.model, shown);
        QCOMPARE(modes.effort, shown);
        // With no session at all the null pointer is accepted and gives the default.
        QCOMPARE(effectiveModes(nullptr).model, QString("default"));
    }

    void escapeAbortsOnlyWhileThinkingOrWaiting() {
        for (const auto& [state, aborts] :
             std::initializer_list<std::pair<const char*, bool>>{{"thinking", true},
                                                                 {"waiting", true},
                                                                 {"permission_required", false},
                                                                 {"disconnected", false}}) {
            // Only the state text is set, so the answer is checked for that text with the rest of
            // the status at its defaults.
            SessionStatus status;
            status.state = QString::fromLatin1(state);
            QCOMPARE(escapeMayAbort(status), aborts);
        }
    }
};

QTEST_GUILESS_MAIN(SessionModesTest)
#include "test_session_modes.moc"
