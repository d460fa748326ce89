/*
 * Drives the client's store through fetches, local edits and deletes, and checks what it holds in
 * memory, what it persists and which signals it sends. Fixture puts persistence over a temporary
 * folder and, once open() is called, the store on top, with a clock and voice output that a test
 * can set and read. Values that should be restored are saved through persistence before open().
 * Sessions enter through applySessions and messages through applyMessages; the derived lists and
 * projects are then read back from the store.
 */
#include "store/key_value_store.h"
#include "store/persistence.h"
#include "store/storage.h"
#include "support/records.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;

namespace {

// Builds a session with one time, in milliseconds since 1970, as creation, update and activity
// time. Fields in extra are inserted last and so replace those set here. Draft, modes, metadata
// and agent state are not part of this record; tests set them on the result.
Session session(const QString& id, double updatedAt, bool active = false, QJsonObject extra = {}) {
    Session s;
    QJsonObject record{{"id", id},
                       {"createdAt", updatedAt},
                       {"updatedAt", updatedAt},
                       {"active", active},
                       {"activeAt", updatedAt}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        record.insert(it.key(), it.value());
    s.record = record;
    return s;
}

// Sessions "a" and "b" in /repo on machine "m".
std::vector<Session> twoSessionsInOneFolder() {
    Session a = session("a", 1);
    a.metadata = QJsonObject{{"machineId", "m"}, {"path", "/repo"}};
    Session b = session("b", 2);
    b.metadata = a.metadata;
    return {a, b};
}

// Flattens the session list into text so that a test can compare order, headings and grouping at
// once: active sessions share one row, a heading starts with "# ", and other rows are bare ids.
// The list is dereferenced unchecked, so sessions must have been applied first.
QStringList listView(const Storage& storage) {
    QStringList out;
    for (const SessionListViewItem& item : *storage.state().sessionListViewData) {
        switch (item.type) {
        case SessionListViewItem::Type::ActiveSessions:
            out << "active:" + item.sessions.join(',');
            break;
        case SessionListViewItem::Type::Header:
            out << "# " + item.title;
            break;
        case SessionListViewItem::Type::Session:
            out << item.sessionId;
            break;
        }
    }
    return out;
}

// Reads the text as a date and a time since that day's midnight in the given zone. On a day when
// the clocks change, a time after the change is off by an hour on the wall clock: 03:30 on 29
// March in Berlin comes out as 04:30. The date still holds, as long as rows avoid the last hour of
// such a short day.
qint64 localTime(const char* text, const QTimeZone& zone) {
    return QDateTime::fromString(text, Qt::ISODate)
        .date()
        .startOfDay(zone)
        .addMSecs(QDateTime::fromString(text, Qt::ISODate).time().msecsSinceStartOfDay())
        .toMSecsSinceEpoch();
}

// A store over its own folder, clock and voice recorder.
struct Fixture {
    // The order of the members matters: persistence refers to kv and the store to persistence, and
    // C++ destroys members in reverse, so the store goes first and the folder last.
    QTemporaryDir dir;
    std::unique_ptr<KeyValueStore> kv = std::make_unique<KeyValueStore>(dir.path(), "default");
    std::unique_ptr<Persistence> persistence = std::make_unique<Persistence>(*kv);
    qint64 clock = 1'000'000;
    QStringList voiceTexts;
    QStringList voiceContexts;
    bool voiceRuns = false;
    std::unique_ptr<Storage> storage;

    // Creates the store over whatever persistence holds by now. The hooks capture this, so later
    // changes to clock or voiceRuns take effect without reopening, and the fixture must stay where
    // it is in memory while the store lives.
    void open(QTimeZone zone = QTimeZone::utc()) {
        Storage::Hooks hooks;
        hooks.now = [this] {
            return clock;
        };
        hooks.zone = zone;
        hooks.voiceRunsFor = [this](const QString&) {
            return voiceRuns;
        };
        hooks.voiceSendText = [this](const QString& t) {
            voiceTexts << t;
        };
        hooks.voiceSendContext = [this](const QString& t) {
            voiceContexts << t;
        };
        // Neither syncSettings nor assumeUsers is set here, and without this flag the constructor
        // throws for that.
        hooks.standalone = true;
        storage = std::make_unique<Storage>(*persistence, hooks);
    }
};

} // namespace

class TestStorage : public QObject {
    Q_OBJECT
private slots:
    void firstSessionsFetchRestoresPersistedDraftsAndModesOnly() {
        Fixture f;
        // Saved before the store exists, as by an earlier run of the program. Session a comes with
        // the first fetch and takes up its draft and mode.
        f.persistence->saveSessionDrafts({{"a", "half typed"}, {"b", "stale"}});
        f.persistence->saveSessionPermissionModes({{"a", "plan"}});
        f.open();
        // Session b comes with the second fetch, when the persisted values no longer count: its
        // own draft stays, and its mode is the default as none was saved.
        Session incomingB = session("b", 2);
        incomingB.draft = "from server";
        f.storage->applySessions({session("a", 1)});
        QCOMPARE(f.storage->session("a")->draft, std::optional<QString>("half typed"));
        QCOMPARE(f.storage->session("a")->effectivePermissionMode(), QString("plan"));
        f.storage->applySessions({incomingB});
        QCOMPARE(f.storage->session("b")->draft,
                 std::optional<QString>("from server")); // persisted "stale" ignored
        QCOMPARE(f.storage->session("b")->effectivePermissionMode(), QString("default"));
    }

    void sessionsFetchKeepsDraftAndModesButNotDerivedFields() {
        Fixture f;
        f.open();
        f.storage->applySessions({session("a", 1)});
        f.storage->updateSessionDraft("a", "draft");
        f.storage->updateSessionPermissionMode("a", "acceptEdits");
        f.storage->updateSessionModelMode("a", "opus");
        f.storage->applyMessages(
            "a", {agentRecord("m1", 5, {call("t", "TodoWrite", QJsonObject{{"todos", QJsonArray{1}}})},
                              QJsonObject{{"input_tokens", 3}, {"output_tokens", 1}})});
        QVERIFY(f.storage->session("a")->todos);
        QVERIFY(f.storage->session("a")->latestUsage);
        // The fetched session carries no draft or modes, so those found afterwards were kept from
        // the one it replaces.
        f.storage->applySessions({session("a", 2)});
        const Session* a = f.storage->session("a");
        QCOMPARE(a->draft, std::optional<QString>("draft"));
        QCOMPARE(a->effectivePermissionMode(), QString("acceptEdits"));
        QCOMPARE(a->modelMode, std::optional<QString>("opus"));
        // The time of the mode change is the fixture's clock, and it survives the fetch together
        // with the modes.
        QCOMPARE(a->modesAt, std::optional<double>(1'000'000));
        QVERIFY(!a->todos);
        QVERIFY(!a->latestUsage);
        // Usage is still known after the fetch although the session's own latestUsage is gone, so
        // sessionUsage does not depend on that field.
        QCOMPARE(f.storage->sessionUsage("a")->inputTokens, 3.0);
    }

    void blankDraftIsNullAndLeavesThePersistedMap() {
        Fixture f;
        f.open();
        f.storage->applySessions({session("a", 1), session("b", 1)});
        f.storage->updateSessionDraft("a", "keep");
        f.storage->updateSessionDraft("b", "x");
        // White space alone counts as no draft: the earlier "x" is removed both from the session
        // and from the saved map.
        f.storage->updateSessionDraft("b", "  \n\t");
        // There is no session with this id, and the saved map must not gain an entry for it.
        f.storage->updateSessionDraft("ghost", "nothing");
        QVERIFY(!f.storage->session("b")->draft);
        QCOMPARE(f.persistence->loadSessionDrafts(), (QHash<QString, QString>{{"a", "keep"}}));
        f.storage->updateSessionPermissionMode("a", "plan");
        // The default mode is not written out, so the saved map holds just sessions that differ
        // from it.
        f.storage->updateSessionPermissionMode("b", "default");
        QCOMPARE(f.persistence->loadSessionPermissionModes(), (QHash<QString, QString>{{"a", "plan"}}));
    }

    void deleteSessionCleansEverything() {
        Fixture f;
        f.open();
        f.storage->applySessions({session("a", 1, true), session("b", 2)});
        f.storage->updateSessionDraft("a", "d");
        f.storage->updateSessionPermissionMode("a", "plan");
        // The draft of b is there to show that deleting a takes out one entry and does not clear
        // the saved map.
        f.storage->updateSessionDraft("b", "other");
        f.storage->applyMessages("a", {userRecord("m", 1, "hi")});
        f.storage->applyGitStatus("a", QJsonObject{{"branch", "main"}});
        QSignalSpy removed(f.storage.get(), &Storage::sessionRemoved);
        f.storage->deleteSession("a");
        QCOMPARE(removed.count(), 1);
        QVERIFY(!f.storage->session("a"));
        QVERIFY(!f.storage->sessionMessages("a"));
        QVERIFY(!f.storage->state().sessionGitStatus.contains("a"));
        // Session a was the active one, so its group is gone too; what remains is the "offline"
        // heading and b.
        QCOMPARE(*f.storage->state().sessionsData, (QList<SessionsDataItem>{{"offline", {}}, {{}, "b"}}));
        // The update time of b is 2 ms and the clock stands at 1,000,000 ms, under 17 minutes
        // after midnight UTC on the same day, hence "Today".
        QCOMPARE(listView(*f.storage), (QStringList{"# Today", "b"}));
        QCOMPARE(f.persistence->loadSessionDrafts(), (QHash<QString, QString>{{"b", "other"}}));
        QVERIFY(f.persistence->loadSessionPermissionModes().isEmpty());
        // A call in a session that no longer exists is reported as mutable.
        QVERIFY(f.storage->isMutableToolCall("a", "t"));
    }

    void agentStateReRunsOnlyForANewerVersion() {
        Fixture f;
        f.open();
        const QJsonObject requestR1{
            {"requests", QJsonObject{{"r1", QJsonObject{{"tool", "Bash"}, {"arguments", QJsonObject{}}}}}}};
        Session a = session("a", 1, true, {{"agentStateVersion", 1}});
        f.storage->applySessions({a});
        f.storage->applyMessages("a", {userRecord("m", 1, "go")});
        f.voiceRuns = true;
        a.agentState = requestR1;
        // The request r1 is new, but the version is still 1, so no message is made from it and the
        // count stays at one.
        f.storage->applySessions({a}); // same version: nothing re-run
        QCOMPARE(f.storage->sessionMessages("a")->messages.size(), 1);
        a.record.insert("agentStateVersion", 2);
        QJsonObject requests = requestR1.value("requests").toObject();
        requests.insert("r2", QJsonObject{{"tool", "Read"}, {"arguments", QJsonObject{}}});
        a.agentState = {{"requests", requests}};
        f.storage->applySessions({a});
        // Version 2 runs the whole agent state: the user message plus one tool call each for r1
        // and r2 make three.
        QCOMPARE(f.storage->sessionMessages("a")->messages.size(), 3);
        // Just the Read request is spoken, although both became messages in this step: r1 already
        // stood in the agent state of the fetch before.
        QCOMPARE(f.voiceTexts, QStringList{"Claude is requesting permission to use the Read tool"});
        // A call that waits for permission can still change.
        QVERIFY(f.storage->isMutableToolCall("a", "r1"));
    }

    void settingsVersions() {
        Fixture f;
        f.open();
        f.storage->applySettingsLocal(QJsonObject{{"viewInline", true}});
        // A local edit is saved under version 0 while the state keeps no version, which is why the
        // server's version 3 can replace it.
        QCOMPARE(f.persistence->loadSettings().version, std::optional<double>(0));
        QCOMPARE(f.storage->state().settingsVersion, std::nullopt);
        const Settings server = applySettings(settingsDefaults(), QJsonObject{{"experiments", true}});
        f.storage->applySettings(server, 3); // null stored: always applies
        // The whole settings object is replaced, so the viewInline set locally above is gone as
        // well.
        QCOMPARE(f.storage->state().settings, server);
        QSignalSpy spy(f.storage.get(), &Storage::settingsChanged);
        // Version 3 is already held and 2 is older, so both are ignored: no signal, and
        // experiments stays on.
        f.storage->applySettings(settingsDefaults(), 3);
        f.storage->applySettings(settingsDefaults(), 2);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(f.storage->state().settings, server);
        f.storage->applyLocalSettings(QJsonObject{{"themePreference", "nord"}});
        // The theme can also be loaded on its own, without the other local settings.
        QCOMPARE(f.persistence->loadThemePreference(), QString("nord"));
        QCOMPARE(f.storage->settingsMap().value("experiments"), QVariant(true));
        QSignalSpy local(f.storage.get(), &Storage::localSettingsChanged);
        f.storage->setLocalSetting("ttsSpeed", 1.5);
        QCOMPARE(local.count(), 1);
        QCOMPARE(f.persistence->loadLocalSettings().number("ttsSpeed"), 1.5);
        f.storage->setSetting("wrapLinesInDiffs", true); // no sync engine attached: applied locally
        QCOMPARE(f.storage->state().settings.flag("wrapLinesInDiffs"), true);
    }

    // The program's store always has the sync engine behind it: a synced setting goes there (which applies
    // it and writes it to the server), and so does a user look-up.
    void theSyncEnginesHooksAreRequired() {
        Fixture f;
        // The first store lacks both hooks and the second just assumeUsers, so each hook is
        // required for itself.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Storage(*f.persistence, Storage::Hooks{}));
        Storage::Hooks onlySettings;
        onlySettings.syncSettings = [](const QJsonObject&) {
        };
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Storage(*f.persistence, onlySettings));

        // Declared before the store, because its hooks hold references to these lists and must not
        // outlive them.
        QList<QJsonObject> written;
        QStringList looked;
        Storage::Hooks hooks;
        hooks.syncSettings = [&](const QJsonObject& delta) {
            written << delta;
        };
        hooks.assumeUsers = [&](const QStringList& ids) {
            looked << ids;
        };
        Storage storage(*f.persistence, hooks);
        storage.setSetting("wrapLinesInDiffs", true);
        QCOMPARE(written.size(), 1);
        // The engine receives the changed key alone, not the full settings.
        QCOMPARE(written.first(), (QJsonObject{{"wrapLinesInDiffs", true}}));
        QCOMPARE(storage.state().settings.flag("wrapLinesInDiffs"), false); // the engine applies it
        storage.assumeUsers({"u1", "u2"});
        QCOMPARE(looked, (QStringList{"u1", "u2"}));
    }

    void relationshipsAndFeed() {
        Fixture f;
        // The store must know its own user id to tell which side of a relationship is the other
        // person, so the profile is saved before open().
        f.persistence->saveProfile(profileParse(QJsonObject{{"id", "me"},
                                                            {"timestamp", 1},
                                                            {"firstName", QJsonValue::Null},
                                                            {"lastName", QJsonValue::Null}}));
        f.open();
        const QJsonObject bob{{"id", "bob"}, {"status", "friend"}};
        f.storage->applyRelationshipUpdate(
            {{"fromUserId", "me"}, {"toUserId", "bob"}, {"status", "requested"}, {"toUser", bob}});
        QVERIFY(f.storage->state().friends.contains("bob"));
        // The direction is reversed, so the friend is now taken from fromUser. The action decides:
        // bob is removed even though the status still says friend.
        f.storage->applyRelationshipUpdate({{"fromUserId", "bob"},
                                            {"toUserId", "me"},
                                            {"status", "friend"},
                                            {"action", "deleted"},
                                            {"fromUser", bob}});
        QVERIFY(f.storage->state().friends.isEmpty());

        const auto item = [](const char* id, const char* cursor, const char* repeatKey = nullptr) {
            QJsonObject o{{"id", id}, {"cursor", cursor}};
            if (repeatKey)
                o.insert("repeatKey", repeatKey);
            return o;
        };
        // An empty page still marks the feed as loaded, so that an empty feed differs from one not
        // fetched yet.
        f.storage->applyFeedItems({});
        QVERIFY(f.storage->state().feedLoaded);
        QVERIFY(f.storage->state().feedItems.isEmpty());
        // Item a comes twice and must be kept once. Item b has the repeat key k, and c with the
        // same key replaces it on the next page.
        f.storage->applyFeedItems({item("a", "0-5"), item("b", "0-7", "k"), item("a", "0-5")});
        f.storage->applyFeedItems({item("c", "0-9", "k"), item("d", "0-12")});
        QStringList ids;
        for (const QJsonObject& o : f.storage->state().feedItems)
            ids << o.value("id").toString();
        // Cursors are ordered by number: 0-12 is newer than 0-9, while plain text order would put
        // it below 0-5.
        QCOMPARE(ids, (QStringList{"d", "c", "a"}));
        QCOMPARE(f.storage->state().feedHead, std::optional<QString>("0-12"));
        QCOMPARE(f.storage->state().feedTail, std::optional<QString>("0-5"));
    }

    void headersByCalendarDay_data() {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QStringList>("updated");
        QTest::addColumn<QStringList>("expected");
        // The two updates are 90 seconds apart, and the later one is 30 seconds old, yet midnight
        // lies between them and puts them under different headings.
        QTest::newRow("across midnight")
            << "2026-05-10T00:01:00" << QStringList{"2026-05-10T00:00:30", "2026-05-09T23:59:00"}
            << QStringList{"# Today", "s0", "# Yesterday", "s1"};
        // The day of 29 March has 23 hours there, 25 October 25 hours: both are still one calendar day.
        QTest::newRow("spring forward")
            << "2026-03-30T12:00:00"
            << QStringList{"2026-03-30T00:30:00", "2026-03-29T03:30:00", "2026-03-28T23:00:00"}
            << QStringList{"# Today", "s0", "# Yesterday", "s1", "# 2 days ago", "s2"};
        // The first session is dated seven seconds ahead, on the next day. It falls under "Today"
        // with the other and gets no heading of its own.
        QTest::newRow("server clock ahead over midnight")
            << "2026-05-10T23:59:58" << QStringList{"2026-05-11T00:00:05", "2026-05-10T08:00:00"}
            << QStringList{"# Today", "s0", "s1"};
        // Because of the extra hour the updates are 25 h 20 min and 25 h 40 min old. Counting in
        // steps of 24 hours would group them, but they lie on different dates.
        QTest::newRow("fall back") << "2026-10-26T00:30:00"
                                   << QStringList{"2026-10-25T00:10:00", "2026-10-24T23:50:00"}
                                   << QStringList{"# Yesterday", "s0", "# 2 days ago", "s1"};
    }
    void headersByCalendarDay() {
        QFETCH(QString, now);
        QFETCH(QStringList, updated);
        QFETCH(QStringList, expected);
        const QTimeZone berlin("Europe/Berlin");
        Fixture f;
        f.clock = localTime(qPrintable(now), berlin);
        f.open(berlin);
        std::vector<Session> sessions;
        for (int i = 0; i < updated.size(); ++i)
            sessions.push_back(
                session(QString("s%1").arg(i), double(localTime(qPrintable(updated[i]), berlin))));
        // An active session is listed in the first row whatever its age, so its update time of 1
        // ms produces no old heading.
        sessions.push_back(session("live", 1, true));
        f.storage->applySessions(sessions);
        expected.prepend("active:live");
        QCOMPARE(listView(*f.storage), expected);
    }

    // The lists are kept up to date change by change; after any run of changes they must read as if built
    // from the final sessions at once, ties in time broken by id.
    void listsFollowEachChangeAsIfBuiltAfresh() {
        Fixture f;
        f.open();
        QHash<QString, Session> current;
        // The fixed seed makes each run take the same steps, so a failure can be repeated.
        QRandomGenerator random(7);
        for (int step = 0; step < 300; ++step) {
            if (step % 50 == 49)
                f.clock += 86'400'000; // headers move on with the day, even when the order stays
            // Twelve ids over 300 steps make most applies replace a known session, while a delete
            // may also hit an id that is not there, which must do no harm.
            const QString id = QString("s%1").arg(random.bounded(12));
            if (random.bounded(6) == 0) {
                f.storage->deleteSession(id);
                current.remove(id);
            } else {
                // Few distinct times, so that ties are common; creation and update move apart.
                Session next = session(id, double(random.bounded(5)) * 3'600'000, random.bounded(3) == 0);
                // The helper used the update time for creation too. Overwriting it makes the two
                // orders differ, so a list sorted by the wrong time shows up.
                next.record["createdAt"] = double(random.bounded(4));
                next.metadata =
                    QJsonObject{{"machineId", "m"}, {"path", QString("/p%1").arg(random.bounded(3))}};
                f.storage->applySessions({next});
                current.insert(id, next);
            }
            Fixture fresh;
            fresh.clock = f.clock;
            fresh.open();
            // The hash hands over its sessions in no set order, so the lists can agree at each
            // step only if ties are broken by id and not by arrival.
            fresh.storage->applySessions(std::vector<Session>(current.begin(), current.end()));
            QCOMPARE(*f.storage->state().sessionsData, *fresh.storage->state().sessionsData);
            QCOMPARE(listView(*f.storage), listView(*fresh.storage));
            for (const QString& sessionId : current.keys()) {
                QStringList together = f.storage->getProjectForSession(sessionId)->sessionIds;
                QStringList expected = fresh.storage->getProjectForSession(sessionId)->sessionIds;
                // The order of ids within a project is not compared, just which sessions belong to
                // it.
                together.sort();
                expected.sort();
                QCOMPARE(together, expected);
            }
            QCOMPARE(f.storage->getProjects().size(), fresh.storage->getProjects().size());
        }
    }

    void projectsTakeMachineMetadataThatCameAfterTheirSessions() {
        Fixture f;
        f.open();
        f.storage->applySessions(twoSessionsInOneFolder());
        QCOMPARE(f.storage->getProjects().front().machineMetadata, std::nullopt);
        f.storage->applyMachines({{{"id", "m"}, {"metadata", QJsonObject{{"host", "box"}}}}});
        // Session c has no machine or folder. It supplies another fetch after machine m has become
        // known, and the project of a and b must then carry the host.
        f.storage->applySessions({session("c", 3)});
        QCOMPARE(f.storage->getProjects().front().machineMetadata,
                 std::optional(QJsonObject{{"host", "box"}}));
    }

    void modesFromMessagesStickUntilANewerMessage() {
        Fixture f;
        f.open();
        f.storage->applySessions({session("a", 1)});
        f.storage->updateSessionPermissionMode("a", "plan"); // modesAt = 1'000'000
        // One millisecond older than the user's own change, so the mode in this message is
        // ignored.
        f.storage->applySessionModesFromMessage("a", {{"permissionMode", "yolo"}}, 999'999);
        QCOMPARE(f.storage->session("a")->effectivePermissionMode(), QString("plan"));
        // A newer message wins, and absence is written in two ways: empty text clears the model,
        // while a null effort becomes the text "default".
        f.storage->applySessionModesFromMessage(
            "a", {{"permissionMode", "acceptEdits"}, {"modelMode", ""}, {"effort", QJsonValue::Null}},
            2'000'000);
        const Session* a = f.storage->session("a");
        QCOMPARE(a->effectivePermissionMode(), QString("acceptEdits"));
        QCOMPARE(a->modelMode, std::nullopt);
        QCOMPARE(a->effortMode, std::optional<QString>("default"));
        // A mode taken from a message is saved just like one the user picked.
        QCOMPARE(f.persistence->loadSessionPermissionModes(),
                 (QHash<QString, QString>{{"a", "acceptEdits"}}));
    }

    void messagesMergeIncrementallyAndVoiceHearsThem() {
        Fixture f;
        f.open();
        f.storage->applySessions({session("a", 1)});
        f.voiceRuns = true;
        QSignalSpy spy(f.storage.get(), &Storage::sessionMessagesChanged);
        const auto first =
            f.storage->applyMessages("a", {userRecord("m1", 1, QString(900, 'x')),
                                           agentRecord("m2", 2, {text("ok"), call("t", "Read")})});
        // The user text, the agent text and the tool call are counted apart, though the last two
        // come from one record.
        QCOMPARE(first.changed.size(), 3);
        const auto second = f.storage->applyMessages(
            "a", {agentRecord("m3", 3, {result("t", "body")}), eventRecord("m4", 4, "ready")});
        // The result for t changes the existing call and the ready event adds no message, so one
        // change is reported and the list stays at three.
        QCOMPARE(second.changed.size(), 1);
        QVERIFY(second.hasReadyEvent);
        // The signal comes once per batch, not once per message.
        QCOMPARE(spy.count(), 2);
        const MessageList& list = f.storage->sessionMessages("a")->messages;
        QCOMPARE(list.size(), 3);
        // A record's text and tool call share its time: the call, which follows the text, is the newer.
        QCOMPARE(list.at(0)->tool->state, QString("completed"));
        QCOMPARE(list.at(1)->kind, Message::Kind::AgentText);
        QCOMPARE(list.at(2)->kind, Message::Kind::UserText);
        QCOMPARE(f.voiceContexts.size(), 2);
        // The voice hears a batch oldest first, the reverse of the list. The user's 900 characters
        // are cut to 800, followed by dots.
        QCOMPARE(f.voiceContexts.at(0),
                 "Lorvin: " + QString(800, 'x') + "...\nAssistant: ok\nAssistant used tool: Read");
        QVERIFY(!f.storage->isMutableToolCall("a", "t"));
        // A finished call can no longer change, while an unknown one counts as mutable.
        QVERIFY(f.storage->isMutableToolCall("a", "unknown"));
        // The result at 3 and the event at 4 made no new message, so the newest message is still
        // from 2.
        QCOMPARE(f.storage->lastMessageTimes().value("a"), 2.0);
    }

    // Separate records of one batch stamped in the same millisecond keep the order in which they were
    // written, although the reducer makes every text before any tool call.
    void recordsOfOneMillisecondKeepTheirOrder() {
        Fixture f;
        f.open();
        f.storage->applySessions({session("a", 1)});
        f.storage->applyMessages("a", {userRecord("m1", 5, "Run the tests"),
                                       agentRecord("m2", 5, {text("Running them.")}),
                                       agentRecord("m3", 5, {call("t1", "Bash")}),
                                       agentRecord("m4", 5, {result("t1", "12 passed")}),
                                       agentRecord("m5", 5, {text("All 12 pass.")})});
        const MessageList& list = f.storage->sessionMessages("a")->messages;
        // Five records give four messages because m4 is folded into the call of m3.
        QCOMPARE(list.size(), 4);
        // Newest first.
        QCOMPARE(list.at(0)->text, QString("All 12 pass."));
        QCOMPARE(list.at(1)->kind, Message::Kind::ToolCall);
        QCOMPARE(list.at(2)->text, QString("Running them."));
        QCOMPARE(list.at(3)->text, QString("Run the tests"));
    }

    void gitStatusReachesTheSessionsProject() {
        Fixture f;
        f.open();
        f.storage->applySessions(twoSessionsInOneFolder());
        // Both sessions have the same machine and path, so they share one project.
        QCOMPARE(f.storage->getProjects().size(), size_t(1));
        f.storage->applyGitStatus("a", QJsonObject{{"branch", "main"}});
        QCOMPARE(f.storage->state().sessionGitStatus.value("a"), QJsonValue(QJsonObject{{"branch", "main"}}));
        // The status was applied to a alone, and b reads it through the project they share.
        QCOMPARE(f.storage->getSessionProjectGitStatus("b"), QJsonValue(QJsonObject{{"branch", "main"}}));
        f.storage->deleteSession("a");
        f.storage->deleteSession("b");
        // A project lasts as long as it has a session; deleting the last one removes it.
        QVERIFY(f.storage->getProjects().empty());
    }

    void snapshotsStayAsTaken() {
        Fixture f;
        f.open();
        f.storage->applySessions({session("a", 1)});
        f.storage->applyMessages("a", {userRecord("m1", 1, "one")});
        // The state is taken by value. Later writes, the delete included, must not reach it
        // through anything the copy shares with the store.
        const StoreState before = f.storage->snapshot();
        f.storage->applyMessages("a", {userRecord("m2", 2, "two")});
        f.storage->deleteSession("a");
        QCOMPARE(before.sessionMessages.value("a").messages.size(), 1);
        QVERIFY(before.sessions.contains("a"));
    }

    void listsWaitForTheDataAndSortNewestFirst() {
        Fixture f;
        f.open();
        f.storage->applySessions({session("old", 1), session("new", 5)});
        // The machines, sessions and artifacts are stored at once, but the getters for sessions
        // and machines return nothing until applyReady().
        f.storage->applyMachines({{{"id", "m1"}, {"active", true}, {"createdAt", 1}},
                                  {{"id", "m2"}, {"active", true}, {"createdAt", 9}},
                                  {{"id", "m3"}, {"active", false}, {"createdAt", 5}}});
        f.storage->applyArtifacts(
            {{{"id", "a"}, {"updatedAt", 1}}, {{"id", "d"}, {"draft", true}, {"updatedAt", 3}}});
        QVERIFY(!f.storage->sessionsIfReady());
        QVERIFY(f.storage->allSessions().empty());
        QVERIFY(f.storage->allMachines().empty());
        f.storage->applyReady();
        // Two sessions and the "offline" heading above them make three rows.
        QCOMPARE(f.storage->sessionsIfReady()->size(), 3);
        QCOMPARE(f.storage->allSessions().front().id(), QString("new"));
        // The inactive m3 is left out, and m2 comes first as the one created later.
        QCOMPARE(f.storage->allMachines().size(), size_t(2));
        QCOMPARE(f.storage->allMachines().front().value("id"), QJsonValue("m2"));
        // The draft artifact d does not count as visible.
        QCOMPARE(f.storage->visibleArtifacts().size(), size_t(1));
        // With the flag set, the given machines replace the stored ones instead of being merged
        // into them, so m1 to m3 disappear.
        f.storage->applyMachines({{{"id", "m9"}, {"active", true}}}, true);
        QCOMPARE(f.storage->state().machines.keys(), QStringList{"m9"});
        f.storage->applyFriends({{{"id", "x"}, {"status", "pending"}}, {{"id", "y"}, {"status", "friend"}}});
        QCOMPARE(f.storage->friendsWithStatus("pending").size(), size_t(1));
        QVERIFY(f.storage->state().friendsLoaded);
    }

    void socketStatusStampsTimes() {
        Fixture f;
        f.open();
        QVERIFY(!f.storage->isChannelDown()); // no channel reports here (yet)
        f.storage->setSocketStatus("connecting");
        // Once a status has been reported, anything short of connected counts as down, including a
        // first attempt.
        QVERIFY(f.storage->isChannelDown());
        f.storage->setSocketStatus("connected");
        QVERIFY(!f.storage->isChannelDown());
        QCOMPARE(f.storage->state().socketLastConnectedAt, std::optional<qint64>(1'000'000));
        f.clock = 2'000'000;
        f.storage->setSocketStatus("error");
        QVERIFY(f.storage->isChannelDown());
        QCOMPARE(f.storage->state().socketLastDisconnectedAt, std::optional<qint64>(2'000'000));
        f.storage->setSocketStatus("connecting");
        // A new attempt leaves the last connection time alone; it still tells when the channel
        // last worked.
        QCOMPARE(f.storage->state().socketLastConnectedAt, std::optional<qint64>(1'000'000));
        QSignalSpy ready(f.storage.get(), &Storage::isDataReadyChanged);
        f.storage->applyReady();
        // The second call changes nothing and must not signal again.
        f.storage->applyReady();
        QCOMPARE(ready.count(), 1);
    }

    // The voice statuses are told only when they change: the main view's voice bar follows the realtime one.
    void voiceStatusesSignalOnlyOnChange() {
        Fixture f;
        f.open();
        QSignalSpy realtime(f.storage.get(), &Storage::realtimeStatusChanged);
        QSignalSpy scribe(f.storage.get(), &Storage::scribeStatusChanged);
        QSignalSpy changed(f.storage.get(), &Storage::changed);
        // Five values with two repeats leave three changes for each status. The general signal
        // follows both, which makes six.
        for (const char* status : {"connecting", "connecting", "connected", "connected", "disconnected"}) {
            f.storage->setRealtimeStatus(status);
            f.storage->setScribeStatus(status);
        }
        QCOMPARE(f.storage->realtimeStatus(), QString("disconnected"));
        QCOMPARE(realtime.count(), 3);
        QCOMPARE(scribe.count(), 3);
        QCOMPARE(changed.count(), 6);
    }
};

QTEST_GUILESS_MAIN(TestStorage)
#include "test_storage.moc"
