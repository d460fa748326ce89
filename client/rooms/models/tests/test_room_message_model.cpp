/*
 * Covers the models behind a room: the message list, the rows of working agents, the sidebar and
 * the screen. The first tests feed hand-made JSON straight into a model or function and read back
 * roles or maps. The last two build a RoomsClient over the fixture's store without credentials,
 * change the storage, and check that the models follow. In those, the order of calls is part of
 * the test, since each step starts from the state the one before it left.
 */
#include "../../tests/support/rooms_fixture.h"
#include "rooms/models/room_message_model.h"
#include "rooms/models/room_screen_model.h"
#include "rooms/models/rooms_panels.h"
#include "rooms/models/working_agents.h"
#include "rooms/rooms_client.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

using namespace tandry;
using namespace tandry::rooms;

namespace {

// The role follows from the id: "u-" makes a user message, any other prefix an assistant one.
QJsonObject msg(const QString& id, const QString& content, const QJsonObject& extra = {}) {
    QJsonObject m{{"id", id}, {"role", id.startsWith("u-") ? "user" : "assistant"}, {"content", content}};
    // insert() replaces an existing key, so `extra` can override the basic fields as well as add
    // to them.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

QVariant roleOf(const RoomMessageModel& model, int row, int role) {
    return model.data(model.index(row), role);
}

} // namespace

class TestRoomMessageModel : public QObject {
    Q_OBJECT

private slots:
    void rolesNameColourAndMedia() {
        RoomMessageModel model;
        // The cast is what the model knows of the people in the thread. The fallback author and
        // colour serve messages that name no author.
        ThreadCast cast;
        cast.agents = {QJsonObject{
            {"id", "a1"}, {"name", "Coder"}, {"color", "#111111"}, {"avatarUrl", "https://x/c.png"}}};
        cast.memberIds = {"a1"};
        cast.selfName = "Sam";
        cast.fallbackAuthor = "Coder";
        cast.fallbackColor = "#111111";
        // Four cases: the user's own message, a reply by a known agent, a message by an author who
        // is not in the cast, and one without an author.
        const QJsonArray messages{
            msg("u-1700000000000-abcd", "**hi** @Coder see https://x.dev/a).",
                {{"imageUris", QJsonArray{"file:///p.jpg"}}}),
            msg("a-1700000060000-a1-abcd", "ok",
                {{"authorName", "Coder"},
                 {"authorColor", "#999999"},
                 {"parentId", "u-1700000000000-abcd"},
                 {"rootId", "u-1700000000000-abcd"},
                 {"reactions", QJsonArray{"👍"}},
                 {"pinned", true},
                 {"delegatedBy", "Pi"},
                 {"imageUris", QJsonArray{"https://x/i.png", "javascript:alert(1)", "file:///etc/passwd"}},
                 {"fileAttachments", QJsonArray{QJsonObject{{"url", "https://x/r.pdf"}, {"name", "r.pdf"}},
                                                QJsonObject{{"url", "ftp://x/y"}, {"name", "y"}}}}}),
            msg("a-nodigits-gone", "bye",
                {{"authorName", "Gone"},
                 {"authorColor", "#222222"},
                 {"watcherId", "w1"},
                 {"ask", QJsonObject{{"question", "Go?"}, {"options", QJsonArray{"Yes", "No"}}}}}),
            msg("w-x", "nobody", {}),
        };
        model.setMessages(messages, cast);
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(roleOf(model, 0, RoomMessageModel::AuthorRole).toString(), "Sam");
        // The user has a name from the cast but no colour.
        QCOMPARE(roleOf(model, 0, RoomMessageModel::AuthorColorRole).toString(), "");
        // The bold markers are gone, while the mention and the link stay as typed.
        QCOMPARE(roleOf(model, 0, RoomMessageModel::ContentRole).toString(),
                 "hi @Coder see https://x.dev/a).");
        // Nothing in the first message says it has a reply; the count comes from the second one's
        // parentId and rootId.
        QCOMPARE(roleOf(model, 0, RoomMessageModel::ReplyCountRole).toInt(), 1);
        // A local file is accepted in the user's own message; the agent's message below loses its
        // file address.
        QCOMPARE(roleOf(model, 0, RoomMessageModel::ImagesRole).toStringList(), QStringList{"file:///p.jpg"});
        const QVariantList spans = roleOf(model, 0, RoomMessageModel::SpansRole).toList();
        // The five spans are "hi ", "@Coder", " see ", the link and ").", which puts the mention
        // at index 1 and the link at index 3.
        QCOMPARE(spans.size(), 5);
        QCOMPARE(spans.at(1).toMap().value("kind").toString(), "mention");
        QCOMPARE(spans.at(1).toMap().value("agentId").toString(), "a1");
        QCOMPARE(spans.at(3).toMap().value("href").toString(), "https://x.dev/a");

        // The agent's current colour wins over the one stored with the message.
        QCOMPARE(roleOf(model, 1, RoomMessageModel::AuthorColorRole).toString(), "#111111");
        QCOMPARE(roleOf(model, 1, RoomMessageModel::AvatarRole).toString(), "https://x/c.png");
        QCOMPARE(roleOf(model, 1, RoomMessageModel::AgentIdRole).toString(), "a1");
        // The quote is looked up through parentId and uses the shown form of the first message:
        // the user's name and the text without markers.
        QCOMPARE(roleOf(model, 1, RoomMessageModel::QuoteAuthorRole).toString(), "Sam");
        QCOMPARE(roleOf(model, 1, RoomMessageModel::QuoteTextRole).toString(),
                 "hi @Coder see https://x.dev/a).");
        // Of the three addresses the https one is left; the script and the local file are dropped.
        QCOMPARE(roleOf(model, 1, RoomMessageModel::ImagesRole).toStringList(),
                 QStringList{"https://x/i.png"});
        const QVariantList files = roleOf(model, 1, RoomMessageModel::FilesRole).toList();
        // The ftp attachment is dropped in the same way, so r.pdf is the one file left.
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().toMap().value("icon").toString(), "document-text-outline");
        // The message has no time field; its time comes from the digits in the id.
        QVERIFY(!roleOf(model, 1, RoomMessageModel::TimeRole).toString().isEmpty());
        QVERIFY(roleOf(model, 1, RoomMessageModel::PinnedRole).toBool());
        QCOMPARE(roleOf(model, 1, RoomMessageModel::DelegatedByRole).toString(), "Pi");

        // Gone is not in the cast, so the colour stored with the message is used and there is no
        // agent id.
        QCOMPARE(roleOf(model, 2, RoomMessageModel::AuthorColorRole).toString(), "#222222");
        QCOMPARE(roleOf(model, 2, RoomMessageModel::AgentIdRole).toString(), "");
        // An id without digits gives an empty time instead of a wrong one.
        QCOMPARE(roleOf(model, 2, RoomMessageModel::TimeRole).toString(), "");
        QVERIFY(roleOf(model, 2, RoomMessageModel::WatcherRole).toBool());
        QCOMPARE(roleOf(model, 2, RoomMessageModel::AskRole).toMap().value("question").toString(), "Go?");
        // Without an authorName, both name and colour come from the cast's fallback.
        QCOMPARE(roleOf(model, 3, RoomMessageModel::AuthorRole).toString(), "Coder");
        QCOMPARE(roleOf(model, 3, RoomMessageModel::AuthorColorRole).toString(), "#111111");
        QVERIFY(roleOf(model, 3, RoomMessageModel::AskRole).isNull());
    }

    // setMessages gets the whole thread on every call, so the model has to find the difference
    // itself. The test goes through an append, an edit, a removal and a reorder on one model, and
    // only the reorder may reset it.
    void growingThreadInsertsRowsOnly() {
        RoomMessageModel model;
        QJsonArray messages{msg("u-1", "a"), msg("a-2", "b")};
        model.setMessages(messages, {});
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        messages.append(msg("a-3", "c"));
        model.setMessages(messages, {});
        QCOMPARE(resets.size(), 0);
        QCOMPARE(inserts.size(), 1);
        // Argument 1 of rowsInserted is the first new row: index 2, behind the two already there.
        QCOMPARE(inserts.first().at(1).toInt(), 2);
        // The append may have reported changes of its own; they are cleared so that first() below
        // belongs to the pin.
        changes.clear();
        messages[1] = msg("a-2", "b", {{"pinned", true}});
        model.setMessages(messages, {});
        QCOMPARE(resets.size(), 0);
        // The number of signals is left open; what matters is that the first one names row 1, the
        // pinned message.
        QVERIFY(changes.size() >= 1);
        QCOMPARE(changes.first().at(0).toModelIndex().row(), 1);
        // A deleted message leaves the others where they are on screen (a reset scrolls the list away).
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        messages.removeAt(1);
        model.setMessages(messages, {});
        QCOMPARE(resets.size(), 0);
        QCOMPARE(removals.size(), 1);
        // Argument 1 of rowsRemoved is the first removed row.
        QCOMPARE(removals.first().at(1).toInt(), 1);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(roleOf(model, 1, RoomMessageModel::MessageIdRole).toString(), "a-3");
        // The same two messages in swapped order are neither an append, an edit nor a removal, so
        // here the model does reset.
        messages = QJsonArray{msg("a-3", "c"), msg("u-1", "a")};
        model.setMessages(messages, {});
        QCOMPARE(resets.size(), 1);
        QCOMPARE(model.rowCount(), 2);
    }

    void fileIcons_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        // The extension is matched without regard to case.
        QTest::newRow("pdf") << "a.PDF"
                             << "document-text-outline";
        QTest::newRow("html") << "x.htm"
                              << "globe-outline";
        QTest::newRow("image") << "x.webp"
                               << "image-outline";
        // A name with two dots still counts as an archive.
        QTest::newRow("archive") << "x.tar.gz"
                                 << "archive-outline";
        QTest::newRow("sheet") << "x.xlsx"
                               << "grid-outline";
        QTest::newRow("other") << "x.txt"
                               << "document-outline";
        // "pdf" is the whole name here, not an extension, so it gets the general icon.
        QTest::newRow("no extension") << "pdf"
                                      << "document-outline";
    }
    void fileIcons() {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QCOMPARE(RoomMessageModel::fileIcon(name), icon);
    }

    void stepTones_data() {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("tone");
        QTest::newRow("exit 0") << "exit 0"
                                << "good";
        // The exit code may stand inside a longer outcome and be written without the space.
        QTest::newRow("exit0 word") << "ok: exit0"
                                    << "good";
        // "exit 0" is followed by another digit, so it is not good, but the outcome is not taken
        // for a failure either.
        QTest::newRow("exit 01 is not a whole word") << "exit 01"
                                                     << "neutral";
        QTest::newRow("done") << "DONE"
                              << "good";
        // Unlike the exit code, "done" has to be the whole outcome, in any case.
        QTest::newRow("done and more") << "done twice"
                                       << "neutral";
        QTest::newRow("failure") << "exit 2"
                                 << "bad";
        QTest::newRow("other") << "3 files"
                               << "neutral";
    }
    void stepTones() {
        QFETCH(QString, outcome);
        QFETCH(QString, tone);
        QCOMPARE(outcomeTone(outcome), tone);
    }

    void workingRowsShowTheLastThreeSteps() {
        AgentActivity activity;
        // Four steps are made so that one has to go: "read", the oldest, leaving search, edit and
        // run.
        for (const char* kind : {"read", "search", "edit", "run"})
            activity.steps.append(QJsonObject{{"kind", kind}, {"text", QString(kind) + " it…"}});
        activity.done = false;
        const QVariantMap row = workingRow(QJsonObject{{"id", "a"}, {"name", "Coder"}}, activity);
        const QVariantList steps = row.value("steps").toList();
        QCOMPARE(steps.size(), 3);
        QCOMPARE(steps.first().toMap().value("kind").toString(), "search");
        // The last step is the running one, because the activity is not done, and its text loses
        // the closing ellipsis. The earlier step checked below keeps its own.
        QCOMPARE(steps.last().toMap().value("text").toString(), "run it");
        QVERIFY(steps.last().toMap().value("running").toBool());
        QCOMPARE(steps.last().toMap().value("orb").toString(), "solving");
        QCOMPARE(steps.at(0).toMap().value("text").toString(), "search it…");
        QCOMPARE(workingSummary({row}), "Coder · run it");
        // With one row the summary names the agent and its current step. With two, the first row
        // gives the name, the other becomes "+1", and "Working" takes the place of the step.
        QCOMPARE(workingSummary({workingRow(QJsonObject{{"name", "Pi"}}, {}), row}), "Pi +1 · Working");
    }

    // A first look at an empty store seeds the default rooms: each appears once in the sidebar, although
    // the seeding's own writes refresh the sidebar while it gathers its rows.
    void sidebarSeedsEachDefaultOnce() {
        // The order of these locals matters: the client holds pointers to the store and the
        // network, and the sidebar holds one to the client, so each has to outlive what is
        // declared after it.
        RoomsFixture f;
        QNetworkAccessManager network;
        RoomsClient client({&network, [] { return QStringLiteral("http://127.0.0.1:9"); },
                            [] { return std::optional<AuthCredentials>(); }, f.store.get(), nullptr,
                            "device"});
        RoomsSidebarModel sidebar;
        sidebar.setRooms(&client);
        const auto names = [](const QVariantList& rows) {
            QStringList out;
            for (const QVariant& row : rows)
                out << row.toMap().value("name").toString();
            return out;
        };
        // A row gathered twice would make the sidebar's list longer than the storage's.
        QCOMPARE(sidebar.property("channels").toList().size(), client.storage().channels().size());
        QCOMPARE(sidebar.property("agents").toList().size(), client.storage().agents().size());
        QStringList agents = names(sidebar.property("agents").toList());
        // Equal lengths could still hide one agent shown twice and another left out, so the
        // distinct names are counted too.
        agents.removeDuplicates();
        QCOMPARE(agents.size(), client.storage().agents().size());
        // With no agents at all the comparisons above would pass without proving anything.
        QVERIFY(!client.storage().agents().isEmpty());
    }

    // The screen: an empty channel sends nothing, the thread is marked read while shown, pins show in the
    // bar.
    void screenOverTheStore() {
        RoomsFixture f;
        QNetworkAccessManager network;
        RoomsClient client({&network, [] { return QStringLiteral("http://127.0.0.1:9"); },
                            [] { return std::optional<AuthCredentials>(); }, f.store.get(), nullptr,
                            "device"});
        RoomsStorage& storage = client.storage();
        const QJsonObject coder = storage.createAgent({{"name", "Coder"}, {"machineLabel", "This machine"}});
        const QJsonObject pi = storage.createAgent({{"name", "Pi"}});
        // The channel takes agent ids, so both agents have to exist before it is made.
        const QJsonObject general =
            storage.createChannel("general", {coder.value("id").toString(), pi.value("id").toString()});

        RoomScreenModel screen;
        screen.setRooms(&client);
        // An unknown id leaves the screen without a room, and the same screen can then be pointed
        // at a real one.
        screen.setChannelId("chan-unknown");
        QVERIFY(!screen.found());
        screen.setChannelId(general.value("id").toString());
        QVERIFY(screen.found());
        QCOMPARE(screen.title(), "#general");
        QCOMPARE(screen.subtitle(), "2 agents · Coder, Pi");
        // The text names the first agent and sums up the rest as "others".
        QCOMPARE(screen.emptyText(), "Say something in #general — Coder and others will reply.");

        const QString thread = screen.threadId();
        // The message is from an agent and arrives before the screen is shown, so it counts as
        // unread until setShown(true).
        storage.appendMessagesToThread(thread, "local",
                                       {msg("a-1700000000001-x-abcd", "one two", {{"authorName", "Pi"}})});
        QCOMPARE(storage.unreadFor(thread).unread, 1);
        screen.setShown(true);
        QCOMPARE(storage.unreadFor(thread).unread, 0);
        // The second message arrives while the screen is shown and is marked read at once, with no
        // further call to the screen. The message list follows the store in the same way and
        // reaches two.
        storage.appendMessagesToThread(thread, "local",
                                       {msg("a-1700000000002-x-abcd", "three", {{"authorName", "Pi"}})});
        QCOMPARE(storage.unreadFor(thread).unread, 0);
        QCOMPARE(screen.messages()->property("count").toInt(), 2);

        screen.togglePin("a-1700000000001-x-abcd");
        QCOMPARE(screen.pinned().size(), 1);
        // The pin bar puts the author before the text.
        QCOMPARE(screen.pinned().first().toMap().value("text").toString(), "Pi: one two");

        QCOMPARE(screen.mentionSuggestions("@p").first().toMap().value("name").toString(), "Pi");

        // Deleting the agents empties the channel but leaves it and its messages in place, which
        // is the state the next checks need.
        storage.deleteAgent(coder.value("id").toString());
        storage.deleteAgent(pi.value("id").toString());
        QCOMPARE(screen.subtitle(), "0 agents · ");
        QVERIFY(!screen.send("hello"));
        // The refused text was not stored either: the thread still holds the two messages appended
        // above.
        QCOMPARE(storage.thread(thread)->value("messages").toArray().size(), 2);
        // Commands still run in an empty channel.
        QVERIFY(screen.send("/help"));
    }
};

QTEST_GUILESS_MAIN(TestRoomMessageModel)
#include "test_room_message_model.moc"
