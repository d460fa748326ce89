/*
 * Checks the groups and rows that sessionInfoGroups() builds for a session's info screen. Each
 * test makes a Session, wraps it in a SessionInfoInput with a fixed time and zone, and calls the
 * function directly, with no store or model object. The result is a list of group maps, each with
 * a key and a list of row maps, and the helpers search it by key. Most checks therefore cover
 * which keys appear and in what order, and then a few titles, details and colours of single rows.
 */
#include "session/session_info_model.h"

#include <QLocale>
#include <QTest>

using namespace tandry;

namespace {

// Zone and time are passed in through input(), so results do not depend on the machine's clock or
// zone.
const QTimeZone kZone("Europe/Berlin");
constexpr qint64 kNow = 1773400000000;

// Row keys in display order, from one group or, with an empty groupKey, from all of them. A group
// that is absent gives an empty list, just like a group without rows.
QStringList keys(const QVariantList& groups, const QString& groupKey = {}) {
    QStringList out;
    for (const QVariant& group : groups) {
        const QVariantMap map = group.toMap();
        if (!groupKey.isEmpty() && map.value("key").toString() != groupKey)
            continue;
        for (const QVariant& row : map.value("rows").toList())
            out << row.toMap().value("key").toString();
    }
    return out;
}

QStringList groupKeys(const QVariantList& groups) {
    QStringList out;
    for (const QVariant& group : groups)
        out << group.toMap().value("key").toString();
    return out;
}

// Finds the first row with this key in any group. A missing row gives an empty map, whose values
// read as empty strings, so a comparison with real text fails.
QVariantMap row(const QVariantList& groups, const QString& key) {
    for (const QVariant& group : groups)
        for (const QVariant& r : group.toMap().value("rows").toList())
            if (r.toMap().value("key").toString() == key)
                return r.toMap();
    return {};
}

// An owner's session by default: no "shared" entry, no metadata and no agent state. Tests add what
// they need. Times are set back from kNow in milliseconds: last active one hour, created two
// hours, updated one minute.
Session session(bool active, std::optional<QJsonObject> metadata = std::nullopt) {
    Session s;
    s.record = QJsonObject{{"id", "0f8fad5b-d9cb-469f-a165-70867728950e"},
                           {"seq", 42},
                           {"active", active},
                           {"activeAt", double(kNow - 3600000)},
                           {"createdAt", double(kNow - 7200000)},
                           {"updatedAt", double(kNow - 60000)}};
    s.metadata = std::move(metadata);
    return s;
}

// Keeps a pointer to the session, which must outlive the input. A temporary works when
// sessionInfoGroups() is called in the same expression; an input kept over several statements
// needs a named session.
SessionInfoInput input(const Session& s, bool canShare = true) {
    SessionInfoInput in;
    in.session = &s;
    in.canShare = canShare;
    in.now = kNow;
    in.zone = kZone;
    return in;
}

} // namespace

class SessionInfoRows : public QObject {
    Q_OBJECT

private slots:
    // Fixes the default locale so that text formatted with it is the same on every machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Which groups and action rows appear for owner and guest, connected or not, with or without a key.
    void groupsByRelationAndState() {
        const Session running = session(true);
        const Session idle = session(false);
        Session guest = session(true);
        // The "shared" object in the record is what makes this a guest's session.
        guest.record.insert("shared", QJsonObject{{"ownerName", "Ada"}, {"role", "viewer"}});

        QCOMPARE(groupKeys(sessionInfoGroups(input(running))),
                 QStringList({"identity", "sharing", "actions", "activity"}));
        // The active flag picks the action: a running session can be archived, an idle one
        // deleted.
        QCOMPARE(keys(sessionInfoGroups(input(running)), "actions"), QStringList{"archive"});
        QCOMPARE(keys(sessionInfoGroups(input(idle)), "actions"), QStringList{"delete"});
        // Without a data key nothing can be shared.
        QVERIFY(!groupKeys(sessionInfoGroups(input(running, false))).contains("sharing"));

        // Unlike the owner's, a guest's sharing group stays when canShare is false, but with its
        // own rows.
        const QVariantList shared = sessionInfoGroups(input(guest, false));
        QCOMPARE(keys(shared, "sharing"), QStringList({"sharedBy", "leave"}));
        QCOMPARE(row(shared, "sharedBy").value("title").toString(), QString("Shared by Ada"));
        QCOMPARE(row(shared, "sharedBy").value("subtitle").toString(), QString("View only"));
        QVERIFY(!groupKeys(shared).contains("actions"));
        // An empty object still marks a guest; only the owner's name is gone, so the title falls
        // back to a general one.
        guest.record.insert("shared", QJsonObject{});
        QCOMPARE(row(sessionInfoGroups(input(guest, false)), "sharedBy").value("title").toString(),
                 QString("Shared with you"));
    }

    // Links and members once the list has loaded; "Not shared" only when it loaded empty.
    void ownerSharingRows() {
        const Session s = session(true);
        SessionInfoInput in = input(s);
        // Before the list has loaded, nothing is said about shares, since an empty list does not
        // yet mean there are none.
        QCOMPARE(keys(sessionInfoGroups(in), "sharing"), QStringList{"createLink"});
        in.shareListLoaded = true;
        QCOMPARE(keys(sessionInfoGroups(in), "sharing"), QStringList({"createLink", "notShared"}));
        in.shares = QJsonArray{
            QJsonObject{{"id", "s1"}, {"token", "t"}, {"role", "collaborator"}, {"label", "Team"}}};
        in.members = QJsonArray{QJsonObject{{"id", "m"}, {"accountId", "u1"}, {"createdAt", double(kNow)}}};
        in.creatingLink = true;
        const QVariantList groups = sessionInfoGroups(in);
        // A link row is keyed by the share's id, a member row by accountId rather than the
        // member's own id: "u1", not "m". Either entry replaces the "notShared" row.
        QCOMPARE(keys(groups, "sharing"), QStringList({"createLink", "link:s1", "member:u1"}));
        QVERIFY(row(groups, "createLink").value("loading").toBool());
        QCOMPARE(row(groups, "link:s1").value("title").toString(), QString("Team"));
        // This member carries no name, so a general title is shown.
        QCOMPARE(row(groups, "member:u1").value("title").toString(), QString("Tandry user"));
    }

    // Metadata rows appear for what is known; an old companion is marked and offers the update row.
    void metadataRows() {
        const QJsonObject full{{"host", "box"},
                               {"path", "/home/ada/code/x"},
                               {"homeDir", "/home/ada"},
                               {"version", "0.9.2"},
                               {"os", "darwin"},
                               {"flavor", "codex"},
                               {"hostPid", 4242},
                               {"sunvelHomeDir", "/home/ada/.tandry"},
                               {"claudeSessionId", "5d2e1b7c-0f7e-4c55-a0e2-9d1b3c6f7a10"},
                               {"machineId", "m/1"}};
        const Session s = session(true, full);
        const QVariantList groups = sessionInfoGroups(input(s));
        // The update group comes before all others. Version 0.9.2 brings it up, while 1.2.0 below
        // does not.
        QCOMPARE(groupKeys(groups).first(), QString("update"));
        // The machine id and the Claude session id have no row in this group; they feed
        // "viewMachine" and "copyClaudeSessionId", checked below.
        QCOMPARE(keys(groups, "metadata"), QStringList({"host", "path", "cliVersion", "os", "aiProvider",
                                                        "processId", "tandryHome", "copyMetadata"}));
        // homeDir only shortens paths: with "/home/ada" it turns "/home/ada/code/x" into
        // "~/code/x".
        QCOMPARE(row(groups, "path").value("subtitle").toString(), QString("~/code/x"));
        QCOMPARE(row(groups, "tandryHome").value("subtitle").toString(), QString("~/.tandry"));
        QCOMPARE(row(groups, "cliVersion").value("subtitle").toString(), QString("0.9.2 ⚠️"));
        QCOMPARE(row(groups, "cliVersion").value("iconColor").toString(), QString("#FF9500"));
        // Shown without digit grouping, although the US English locale would write 4,242.
        QCOMPARE(row(groups, "processId").value("subtitle").toString(), QString("4242"));
        // Long ids keep their first eight and last eight characters, joined by three dots.
        QCOMPARE(row(groups, "copyClaudeSessionId").value("subtitle").toString(),
                 QString("5d2e1b7c...3c6f7a10"));
        QCOMPARE(keys(groups, "actions"), QStringList({"viewMachine", "archive"}));

        // With no os, hostPid or home directories those rows drop out, but "aiProvider" stays even
        // though no flavor is given.
        const Session sparse =
            session(true, QJsonObject{{"host", "box"}, {"path", "/srv/x"}, {"version", "1.2.0"}});
        const QVariantList few = sessionInfoGroups(input(sparse));
        QVERIFY(!groupKeys(few).contains("update"));
        QCOMPARE(keys(few, "metadata"),
                 QStringList({"host", "path", "cliVersion", "aiProvider", "copyMetadata"}));
        QCOMPARE(row(few, "cliVersion").value("subtitle").toString(), QString("1.2.0"));
        QVERIFY(!groupKeys(sessionInfoGroups(input(session(true)))).contains("metadata"));
    }

    void identityAgentStateAndActivity() {
        Session s = session(true);
        // Pending requests are counted by the entries of this object: keys "a" and "b" give "2",
        // though their values are empty.
        s.agentState = QJsonObject{{"controlledByUser", true},
                                   {"requests", QJsonObject{{"a", QJsonObject{}}, {"b", QJsonObject{}}}}};
        s.thinking = true;
        s.thinkingAt = double(kNow - 5000);
        const QVariantList groups = sessionInfoGroups(input(s));
        QCOMPARE(row(groups, "copySessionId").value("subtitle").toString(), QString("0f8fad5b...7728950e"));
        QCOMPARE(row(groups, "connection").value("detail").toString(), QString("online"));
        QCOMPARE(row(groups, "connection").value("iconColor").toString(), QString("#34C759"));
        QCOMPARE(row(groups, "sequence").value("detail").toString(), QString("42"));
        QCOMPARE(keys(groups, "agentState"), QStringList({"controlledByUser", "pendingRequests"}));
        QCOMPARE(row(groups, "controlledByUser").value("detail").toString(), QString("Yes"));
        QCOMPARE(row(groups, "pendingRequests").value("detail").toString(), QString("2"));
        // "thinkingSince" joins the group for a thinking session with a start time; the idle
        // session below keeps just "thinking", with "No".
        QCOMPARE(keys(groups, "activity"), QStringList({"thinking", "thinkingSince"}));
        QCOMPARE(row(groups, "thinking").value("iconColor").toString(), QString("#FFCC00"));

        const QVariantList idle = sessionInfoGroups(input(session(false)));
        QCOMPARE(row(idle, "connection").value("detail").toString(), QString("offline"));
        QCOMPARE(row(idle, "connection").value("iconColor").toString(), QString("#8E8E93"));
        QCOMPARE(keys(idle, "activity"), QStringList{"thinking"});
        QCOMPARE(row(idle, "thinking").value("detail").toString(), QString("No"));
        // Without an agent state the whole group is left out rather than shown with empty values.
        QVERIFY(!groupKeys(idle).contains("agentState"));
    }
};

QTEST_GUILESS_MAIN(SessionInfoRows)
#include "test_session_info_rows.moc"
