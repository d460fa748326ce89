/*
 * Checks what the session screen derives from a session: which state it is in, its header, the
 * machine icon, the update pill and whether the user controls it. The functions are called
 * directly with a Session from makeSession or with bare metadata, so no storage or server takes
 * part. The pill cases chain two functions, since the map returned by acknowledgeUpdatePill is
 * what shouldShowUpdatePill is asked with next.
 */
#include "session/session_view.h"
#include "session/update_pill.h"

#include <QJsonArray>
#include <QTest>

using namespace tandry;
using namespace tandry::session;

namespace {
// The record always has the id "s1", which the header uses as avatar id when the metadata cannot
// supply one.
Session makeSession(const QJsonObject& metadata, bool active = true) {
    Session session;
    session.record = {{"id", "s1"}, {"active", active}, {"activeAt", 1000.0}, {"createdAt", 1.0}};
    session.metadata = metadata;
    return session;
}
} // namespace

class SessionViewTest : public QObject {
    Q_OBJECT

private slots:
    void states() {
        const Session session = makeSession({{"path", "/home/ada/src/parser"}, {"homeDir", "/home/ada"}});
        // The loading flag is looked at first: a session that is already there does not end the
        // loading state.
        QCOMPARE(screenState(false, &session), ScreenState::Loading);
        // A null session means deleted only once loading is over, so passing true too early would
        // announce a deletion that never happened.
        QCOMPARE(screenState(true, nullptr), ScreenState::Deleted);
        QCOMPARE(screenState(true, &session), ScreenState::Body);

        // While loading, the header stays at its defaults even though a title could be read from
        // the session.
        QCOMPARE(sessionHeader(false, &session), SessionHeader{});
        const SessionHeader deleted = sessionHeader(true, nullptr);
        QCOMPARE(deleted.title, QString("Session has been deleted"));
        QVERIFY(deleted.subtitle.isEmpty() && deleted.avatarId.isEmpty());
    }

    void header() {
        Session session = makeSession({{"path", "/home/ada/src/parser"},
                                       {"homeDir", "/home/ada"},
                                       {"machineId", "m1"},
                                       {"flavor", "codex"}});
        SessionHeader header = sessionHeader(true, &session);
        // The title is the last part of the path, the subtitle is the path with the home folder
        // shortened to "~", and the avatar id joins machine id and full path. Two sessions in the
        // same folder of one machine therefore share an avatar id.
        QCOMPARE(header.title, QString("parser"));
        QCOMPARE(header.subtitle, QString("~/src/parser"));
        QCOMPARE(header.avatarId, QString("m1:/home/ada/src/parser"));
        QCOMPARE(header.flavor, QString("codex"));
        QVERIFY(header.online && header.connected);

        // With a summary and no path, the title comes from the summary text and the avatar id from
        // the record.
        session = makeSession({{"summary", QJsonObject{{"text", "Fix the tokenizer"}}}}, false);
        header = sessionHeader(true, &session);
        QCOMPARE(header.title, QString("Fix the tokenizer"));
        QCOMPARE(header.subtitle, QString()); // no path, no subtitle
        QCOMPARE(header.avatarId, QString("s1"));
        QVERIFY(!header.online);
    }

    // Metadata fields of the wrong type read as missing: "unknown", no subtitle, no pill, the chip icon.
    void metadataOfTheWrongShape() {
        Session session = makeSession({{"path", 42},
                                       {"homeDir", QJsonArray{"/home/ada"}},
                                       {"machineId", QJsonObject{}},
                                       {"version", 9},
                                       {"os", true},
                                       {"flavor", QJsonValue::Null},
                                       {"summary", "not an object"}});
        // Only the boolean true counts as controlled by the user; the text "yes" does not.
        session.agentState = {{"controlledByUser", "yes"}};
        const SessionHeader header = sessionHeader(true, &session);
        QCOMPARE(header.title, QString("unknown"));
        QCOMPARE(header.subtitle, QString());
        QCOMPARE(header.avatarId, QString("s1"));
        QCOMPARE(header.flavor, QString());
        QCOMPARE(machineIconFor(session.metadataText("os")), QString("chip"));
        // The number 9 reads as no version at all, so there is nothing to call outdated.
        QVERIFY(!shouldShowUpdatePill(session.metadata, {}));
        QVERIFY(!controlledByUser(session));
        // A stored acknowledgement of the wrong type does not hide the pill and is replaced when dismissed.
        const std::optional<QJsonObject> old{{{"machineId", "m1"}, {"version", "0.9.0"}}};
        QVERIFY(shouldShowUpdatePill(old, {{"m1", 9}}));
        QCOMPARE(acknowledgeUpdatePill(old, {{"m1", 9}}), (QJsonObject{{"m1", "0.9.0"}}));
    }

    void machineIcons_data() {
        QTest::addColumn<QString>("os");
        QTest::addColumn<QString>("icon");
        // "darwin" ends in "win", so a search for "win" must not be tried before the Mac names.
        QTest::newRow("darwin is a laptop, though it contains win") << "darwin"
                                                                    << "laptop";
        // Matching ignores case: "MacOS" here and "Linux" below are found too.
        QTest::newRow("macOS") << "MacOS"
                               << "laptop";
        QTest::newRow("windows") << "win32"
                                 << "desktop";
        QTest::newRow("linux") << "Linux"
                               << "terminal";
        QTest::newRow("missing") << ""
                                 << "chip";
        QTest::newRow("other") << "freebsd"
                               << "chip";
    }
    void machineIcons() {
        QFETCH(QString, os);
        QFETCH(QString, icon);
        QCOMPARE(machineIconFor(os), icon);
    }

    // Dismissed per machine and version: another version on that machine brings it back, other sessions of
    // the machine at the dismissed version stay quiet.
    void updatePill() {
        const std::optional<QJsonObject> old{{{"machineId", "m1"}, {"version", "0.9.0"}}};
        const std::optional<QJsonObject> newer{{{"machineId", "m1"}, {"version", "0.9.1"}}};
        const std::optional<QJsonObject> otherMachine{{{"machineId", "m2"}, {"version", "0.9.0"}}};
        // Versions have to be compared number by number. As text "0.10.0" sorts before "0.9.0",
        // which would make this supported version look older than the unsupported one.
        const std::optional<QJsonObject> supported{{{"machineId", "m1"}, {"version", "0.10.0"}}};
        QVERIFY(shouldShowUpdatePill(old, {}));
        QVERIFY(!shouldShowUpdatePill(supported, {}));
        // Metadata without a version and no metadata at all both keep the pill hidden.
        QVERIFY(!shouldShowUpdatePill(std::optional<QJsonObject>{{{"machineId", "m1"}}}, {}));
        QVERIFY(!shouldShowUpdatePill(std::nullopt, {}));

        // Starts from a map that already has an entry for m3, which must survive: acknowledging
        // adds to the map and does not start a new one.
        const QJsonObject acknowledged = acknowledgeUpdatePill(old, {{"m3", "0.1.0"}}).value();
        QCOMPARE(acknowledged, (QJsonObject{{"m1", "0.9.0"}, {"m3", "0.1.0"}}));
        QVERIFY(!shouldShowUpdatePill(old, acknowledged));
        // The stored "0.9.0" for m1 differs from "0.9.1", so the pill returns; m2 has no entry, so
        // the same version still shows there.
        QVERIFY(shouldShowUpdatePill(newer, acknowledged));
        QVERIFY(shouldShowUpdatePill(otherMachine, acknowledged));

        // Without a machine id the pill shows but nothing can be stored.
        const std::optional<QJsonObject> noMachine{{{"version", "0.9.0"}}};
        QVERIFY(shouldShowUpdatePill(noMachine, {}));
        // The empty result tells the caller that there is no new map to store.
        QCOMPARE(acknowledgeUpdatePill(noMachine, {}), std::nullopt);
    }

    void footerNotice() {
        // No agent state has been set at this point, which reads as not controlled by the user.
        Session session = makeSession({});
        QVERIFY(!controlledByUser(session));
        session.agentState = {{"controlledByUser", true}};
        QVERIFY(controlledByUser(session));
    }
};

QTEST_GUILESS_MAIN(SessionViewTest)
#include "test_session_view.moc"
