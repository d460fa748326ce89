/*
 * Feeds hand-built machine records and sessions to the functions that work out a machine's
 * presence, daemon state, title and known folders, and compares the answers with fixed values. In
 * the table-driven cases Qt Test calls the _data slot first, then runs the slot of the same name
 * once per row, fetching columns by name and type. Two helpers build the inputs, so a row spells
 * out little beyond what it varies. The slots share no state and can run in any order.
 */
#include "machines/machine_status.h"

#include <QTest>

using namespace tandry;

namespace {

using OptMachine = std::optional<QJsonObject>;

// Passing {} as metadata gives a present but empty object, which differs from the null metadata
// used in one of the daemon rows.
QJsonObject machine(bool active, const QJsonObject& metadata) {
    return QJsonObject{{"id", "m"}, {"active", active}, {"metadata", metadata}};
}

Session sessionOn(const QString& id, const QString& machineId, const QString& path) {
    Session session;
    session.record = QJsonObject{{"id", id}};
    session.metadata = QJsonObject{{"machineId", machineId}, {"path", path}};
    return session;
}

} // namespace

class TestMachineStatus : public QObject {
    Q_OBJECT

private slots:
    void presenceFollowsTheChannel_data() {
        QTest::addColumn<OptMachine>("record");
        QTest::addColumn<bool>("channel");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("key");
        QTest::newRow("active, channel up")
            << OptMachine{machine(true, {})} << true << true << "status.online";
        // Both inputs count: an active record with the channel down is not online, yet its key is
        // disconnected rather than offline.
        QTest::newRow("active, channel down")
            << OptMachine{machine(true, {})} << false << false << "status.disconnected";
        QTest::newRow("inactive, channel up")
            << OptMachine{machine(false, {})} << true << false << "status.offline";
        QTest::newRow("inactive, channel down")
            << OptMachine{machine(false, {})} << false << false << "status.offline";
        // An absent record reads as offline even though the channel is up.
        QTest::newRow("missing") << OptMachine{} << true << false << "status.offline";
    }

    void presenceFollowsTheChannel() {
        QFETCH(OptMachine, record);
        QFETCH(bool, channel);
        QFETCH(bool, online);
        QFETCH(QString, key);
        const MachinePresence presence = machinePresence(record, channel);
        QCOMPARE(presence.online, online);
        QCOMPARE(presence.statusKey, key);
    }

    void daemonStatusTable_data() {
        QTest::addColumn<OptMachine>("record");
        QTest::addColumn<QString>("status");
        QTest::newRow("missing") << OptMachine{} << "unknown";
        QTest::newRow("online") << OptMachine{machine(true, {{"daemonLastKnownStatus", "running"}})}
                                << "likely alive";
        // An active machine needs no reported status to count as likely alive, so a missing key
        // must not turn into unknown.
        QTest::newRow("online without a report") << OptMachine{machine(true, {})} << "likely alive";
        QTest::newRow("offline") << OptMachine{machine(false, {{"daemonLastKnownStatus", "running"}})}
                                 << "stopped";
        // The reported shutdown outweighs the active flag here, while in the row above a reported
        // "running" does not rescue an inactive machine.
        QTest::newRow("shutting down while online")
            << OptMachine{machine(true, {{"daemonLastKnownStatus", "shutting-down"}})} << "stopped";
        // Metadata can be JSON null instead of an object; the lookup has to get through that and
        // still answer from the active flag.
        QTest::newRow("no metadata") << OptMachine{QJsonObject{{"active", true}, {"metadata", QJsonValue()}}}
                                     << "likely alive";
    }
    void daemonStatusTable() {
        QFETCH(OptMachine, record);
        QFETCH(QString, status);
        QCOMPARE(daemonStatus(record), status);
    }

    void titles() {
        QCOMPARE(machineTitle(machine(true, {{"displayName", "Desk"}, {"host", "d.local"}})),
                 QStringLiteral("Desk"));
        // An empty display name counts as none, so the host is used.
        QCOMPARE(machineTitle(machine(true, {{"displayName", ""}, {"host", "d.local"}})),
                 QStringLiteral("d.local"));
        QCOMPARE(machineTitle(machine(true, {})), QStringLiteral("unknown machine"));
    }

    void knownFoldersAreDistinctAndSorted() {
        QHash<QString, Session> sessions;
        for (const Session& s :
             {sessionOn("1", "m", "/srv/b"), sessionOn("2", "m", "/srv/a"), sessionOn("3", "m", "/srv/b"),
              sessionOn("4", "other", "/elsewhere"), sessionOn("5", "m", "/Z"), sessionOn("6", "m", "")})
            sessions.insert(s.id(), s);
        // The hash has no fixed order, so the result must be sorted. "/Z" comes first because
        // capitals precede small letters in a case-sensitive comparison. The repeated "/srv/b"
        // appears once, and the other machine's folder and the empty path are dropped.
        QCOMPARE(knownFolders("m", sessions), (QStringList{"/Z", "/srv/a", "/srv/b"}));
    }

    void folderToggle_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("toggle");
        QTest::newRow("five: no toggle") << 5 << false << 5 << "";
        // The label counts all folders, 7, not the 2 that are hidden.
        QTest::newRow("seven collapsed") << 7 << false << 5 << "Show all (7 paths)";
        QTest::newRow("seven expanded") << 7 << true << 7 << "Show less";
        QTest::newRow("none") << 0 << false << 0 << "";
    }
    void folderToggle() {
        QFETCH(int, count);
        QFETCH(bool, expanded);
        QFETCH(int, shown);
        QFETCH(QString, toggle);
        QStringList folders;
        for (int i = 0; i < count; ++i)
            folders << QStringLiteral("/p%1").arg(i);
        const KnownFolderList list = knownFolderList(folders, expanded);
        // The collapsed list is the first five in their given order. QStringList::first(n) needs n
        // to be no more than the size, so a row's shown value must not exceed its count.
        QCOMPARE(list.shown, folders.first(shown));
        QCOMPARE(list.toggleText, toggle);
    }
};

QTEST_GUILESS_MAIN(TestMachineStatus)
#include "test_machine_status.moc"
