#include "sync/operations.h"
#include "sync_harness.h"

#include "connection/http.h"
#include "encryption/encryption.h"
#include "encryption/session_encryption.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;
using Kind = Message::Kind;

namespace {
// Milliseconds. The polling macros return as soon as their condition holds, so a high limit costs
// time only when a check fails.
constexpr int kWait = 20000;

// Builds an agent record around an assistant message with one text block and its token counts. The
// plain text steps in the script carry no counts, so the usage check depends on this line: it
// expects 1200 input and 80 output tokens. The 300 cache-read tokens stay out of the input figure,
// which would otherwise be 1500.
QJsonObject agentLineWithUsage(const QString& text) {
    const QJsonObject message{{"role", "assistant"},
                              {"model", "claude-standin"},
                              {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", text}}}},
                              {"usage", QJsonObject{{"input_tokens", 1200},
                                                    {"output_tokens", 80},
                                                    {"cache_creation_input_tokens", 0},
                                                    {"cache_read_input_tokens", 300}}}};
    // The uuid is a constant, so a second line built this way in the same session would carry the
    // same one.
    return QJsonObject{
        {"record", QJsonObject{{"role", "agent"},
                               {"content", QJsonObject{{"type", "output"},
                                                       {"data", QJsonObject{{"type", "assistant"},
                                                                            {"uuid", "usage-line"},
                                                                            {"parentUuid", QJsonValue::Null},
                                                                            {"message", message}}}}}}}};
}
} // namespace

class SyncRoadTest : public QObject {
    Q_OBJECT

    StandIn standIn;

private slots:
    void initTestCase() {
        if (!standIn.available())
            QFAIL(qPrintable(standIn.missingReason()));
    }

    // Sign in, load, open a session, converse through a permission request, then git status and file search.
    void theWholeRoad() {
        SyncHarness client(standIn, standIn.createAccount());
        // Created before the client restores, so the session has to come in with the first load.
        // The two files are used again further down: README.md gets edited and src/main.cpp is
        // searched for.
        const QJsonObject seeded =
            client
                .control("POST", "/sessions",
                         QJsonObject{{"git", true},
                                     {"files", QJsonObject{{"README.md", "hello\n"},
                                                           {"src/main.cpp", "int main() {}\n"}}}})
                .toObject();
        const QString sid = seeded.value("id").toString();
        QVERIFY(!sid.isEmpty());
        // Already on the server when the client first opens the session, so it is history to be
        // loaded.
        client.control("POST", "/sessions/" + sid + "/messages",
                       QJsonObject{{"records", QJsonArray{QJsonObject{{"text", "Ready when you are."}}}}});

        client.restore();
        QTRY_VERIFY_WITH_TIMEOUT(client.storage->isDataReady(), kWait);
        QVERIFY(client.storage->session(sid));
        // The account is new, so the one machine expected here came with the seeded session.
        QCOMPARE(client.storage->state().machines.size(), 1);
        QCOMPARE(client.storage->session(sid)->metadataText("path"), seeded.value("path").toString());

        // No other call in this test asks for the greeting, so making the session visible has to
        // be enough to load its messages.
        client.sync->onSessionVisible(sid);
        QTRY_COMPARE_WITH_TIMEOUT(client.count(sid, Kind::AgentText, "Ready when you are."), 1, kWait);

        // The agent's reply stops at a tool call that needs permission; it goes on once the user answers.
        const QJsonObject todos{{"todos", QJsonArray{QJsonObject{{"content", "List the files"},
                                                                 {"status", "completed"},
                                                                 {"priority", "high"},
                                                                 {"id", "1"}}}}};
        // The steps played after approval. The result carries toolu_1, the id of the Bash call,
        // and so completes that call. The line with the usage comes last, which is why the test
        // waits for its text and then reads the tool's state without another wait.
        const QJsonArray afterApproval{
            QJsonObject{{"toolResult", QJsonObject{{"id", "toolu_1"}, {"content", "README.md\nsrc"}}}},
            QJsonObject{
                {"toolCall", QJsonObject{{"id", "toolu_2"}, {"name", "TodoWrite"}, {"input", todos}}}},
            agentLineWithUsage("Two entries: README.md and src.")};
        // The permission step repeats the id toolu_1, which ties the request to the Bash call
        // shown just before it. It holds one branch for each answer, and this test takes only the
        // approved one.
        const QJsonArray reply{
            QJsonObject{{"text", "Let me look."}},
            QJsonObject{{"toolCall", QJsonObject{{"id", "toolu_1"},
                                                 {"name", "Bash"},
                                                 {"input", QJsonObject{{"command", "ls"}}}}}},
            QJsonObject{{"permission", QJsonObject{{"id", "toolu_1"},
                                                   {"tool", "Bash"},
                                                   {"arguments", QJsonObject{{"command", "ls"}}}}},
                        {"approved", afterApproval},
                        {"denied", QJsonArray{QJsonObject{{"text", "Stopped."}}}}}};
        // Appended, not braced: clang reads a braced array of one array as a copy.
        QJsonArray replies;
        // With such a copy, "replies" would hold the three steps themselves and not one reply made
        // of three steps.
        replies.append(reply);
        // The script has to be in place before the message goes out, since the agent answers from
        // it.
        client.control("POST", "/sessions/" + sid + "/script", QJsonObject{{"replies", replies}});
        await(client.sync->sendMessage(sid, "List the files"));
        // The echo is in the list at once, before any answer.
        QCOMPARE(client.count(sid, Kind::UserText, "List the files"), 1);
        // The list runs newest first: the greeting is held already, yet the new message is at the
        // front.
        QCOMPARE(client.messages(sid).first()->text, QString("List the files"));
        // The client's own id for this message. The companion's record below carries the same id,
        // which shows that both are one message.
        QVERIFY(client.sync->isPendingDelivery("local-1"));

        QTRY_VERIFY_WITH_TIMEOUT(client.toolCall(sid, "Bash"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!client.sync->isPendingDelivery("local-1"), kWait);
        // Without this read, a count of 1 could just mean that the server's copy had not come in
        // yet.
        await(client.sync->awaitMessages(sid));
        QCOMPARE(client.count(sid, Kind::UserText, "List the files"), 1); // the server's copy adds nothing
        QCOMPARE(client.count(sid, Kind::AgentText, "Let me look."), 1);
        // The companion got the record sealed for the session, with the modes and the context.
        const QJsonObject companion =
            client.control("GET", "/state").toObject().value("companion").toObject();
        // One session was seeded and one message sent, so the first entry of each array is the one
        // wanted.
        const QJsonObject received = companion.value("sessions")
                                         .toArray()
                                         .first()
                                         .toObject()
                                         .value("received")
                                         .toArray()
                                         .first()
                                         .toObject();
        QCOMPARE(received.value("localId").toString(), QString("local-1"));
        const QJsonObject meta = received.value("record").toObject().value("meta").toObject();
        QCOMPARE(meta.value("sentFrom").toString(), QString("web"));
        // The context holds the conversation before this message: the greeting is in it, the
        // message itself is not.
        QVERIFY(meta.value("appendSystemPrompt").toString().contains("User: List the files") == false);
        QVERIFY(meta.value("appendSystemPrompt").toString().contains("Assistant: Ready when you are."));

        // The call can be in the list before its permission is, so the pointer is tested before
        // the status is read.
        QTRY_VERIFY_WITH_TIMEOUT(client.toolCall(sid, "Bash")->tool->permission &&
                                     client.toolCall(sid, "Bash")->tool->permission->status == "pending",
                                 kWait);
        QCOMPARE(client.storage->session(sid)->hasPendingRequests(), true);
        // Answers by the id that the call and its request share.
        await(sessionAllow(*client.sync, sid, "toolu_1"));
        QTRY_COMPARE_WITH_TIMEOUT(client.toolCall(sid, "Bash")->tool->permission->status, QString("approved"),
                                  kWait);

        // The agent goes on: the tool completes, it writes its todos and replies with its usage.
        QTRY_COMPARE_WITH_TIMEOUT(client.count(sid, Kind::AgentText, "Two entries: README.md and src."), 1,
                                  kWait);
        QCOMPARE(client.toolCall(sid, "Bash")->tool->state, QString("completed"));
        QTRY_VERIFY_WITH_TIMEOUT(client.storage->session(sid)->todos.has_value(), kWait);
        QCOMPARE(client.storage->session(sid)->todos->size(), 1);
        const auto usage = client.storage->sessionUsage(sid);
        QVERIFY(usage);
        QCOMPARE(usage->inputTokens, 1200.0);
        QCOMPARE(usage->outputTokens, 80.0);

        // Git status of the session's folder, after the agent changed one file and added another.
        const ShellResult edit =
            await(sessionBash(*client.sync, sid,
                              BashRequest{"echo more >> README.md && echo new > notes.txt",
                                          seeded.value("path").toString(), 5000}));
        // The two edits are chained with &&, so success means both were made. The counts below
        // need both.
        QVERIFY2(edit.success, qPrintable(edit.stderrText));
        // Forces a new read, so that the status is from after the edit.
        await(client.sync->gitStatusSync().getSync(sid).invalidateAndAwait());
        const QJsonObject status = client.storage->state().sessionGitStatus.value(sid).toObject();
        QCOMPARE(status.value("branch").toString(), QString("main"));
        QCOMPARE(status.value("isDirty").toBool(), true);
        // README.md is the modified file and notes.txt the untracked one. The line inside
        // notes.txt is not counted as added: one line appended to README.md gives 1, not 2.
        QCOMPARE(status.value("modifiedCount").toInt(), 1);
        QCOMPARE(status.value("untrackedCount").toInt(), 1);
        QCOMPARE(status.value("unstagedLinesAdded").toInt(), 1);
        const auto files = await(client.sync->gitStatusSync().getGitStatusFiles(sid));
        QVERIFY(files);
        // README.md and notes.txt together: untracked files count as unstaged here.
        QCOMPARE(files->totalUnstaged(), 2);

        // A file search finds the file, and a second search reuses the listing.
        const QList<FileItem> found = await(client.sync->gitStatusSync().searchFiles(sid, "main", 5));
        QVERIFY(!found.isEmpty());
        QCOMPARE(found.first().fullPath, QString("src/main.cpp"));
        await(client.sync->gitStatusSync().searchFiles(sid, "readme", 5));
        // The two searches used different words, so what is reused is the listing of files and not
        // a search result.
        QCOMPARE(client.sync->gitStatusSync().fileListings(), 1);
    }

    // 250 items: every page is read once, oldest first from the start; a later read asks only for what is
    // newer than the newest item held.
    void theFeedLoadsEveryPageOnceThenOnlyWhatIsNew() {
        // All 250 items are posted before the client starts, one after another, so their cursors
        // run from 0-1 to 0-250 and reading pages is the way to get them.
        SyncHarness client(standIn, standIn.createAccount());
        for (int i = 1; i <= 250; ++i)
            client.control(
                "POST", "/feed",
                QJsonObject{{"body", QJsonObject{{"kind", "text"}, {"text", QString::number(i)}}}});
        QVERIFY(client.restoreConnected());
        await(client.sync->feedSync().awaitQueue());
        const StoreState& state = client.storage->state();
        QCOMPARE(state.feedItems.size(), 250);
        // Pages are read oldest first, but the stored list is newest first.
        QCOMPARE(state.feedItems.first().value("body").toObject().value("text").toString(), QString("250"));
        QCOMPARE(state.feedItems.last().value("body").toObject().value("text").toString(), QString("1"));
        // The head is the cursor of the newest item and the tail that of the oldest. A missing
        // cursor becomes an empty string and fails the comparison.
        QCOMPARE(state.feedHead.value_or(""), QString("0-250"));
        QCOMPARE(state.feedTail.value_or(""), QString("0-1"));
        // Recovers the requests from the client's log by keeping the lines with this marker and
        // cutting each one down to its path and query. The test therefore depends on the wording
        // of that log line.
        const auto pages = [&client] {
            QStringList queries;
            for (const QString& line : client.log.getLogs().filter("📰 Fetching feed: "))
                queries << line.mid(line.indexOf("/v1/feed"));
            return queries;
        };
        // Each request starts after the last item of the page before: 100, 100 and then 50 items
        // make three requests.
        QCOMPARE(pages().mid(0, 3), (QStringList{"/v1/feed?limit=100", "/v1/feed?limit=100&after=0-100",
                                                 "/v1/feed?limit=100&after=0-200"}));
        // The first connection reads again (it may come after the first read): only what is newer.
        for (const QString& later : pages().mid(3))
            QCOMPARE(later, QString("/v1/feed?limit=100&after=0-250"));

        // Posted while the client is connected, and it must show up without the test asking for a
        // read.
        client.control("POST", "/feed",
                       QJsonObject{{"body", QJsonObject{{"kind", "text"}, {"text", "251"}}}});
        QTRY_COMPARE_WITH_TIMEOUT(client.storage->state().feedItems.size(), 251, 20000);
        // The number of reads up to here can vary, so only requests made after this point are
        // compared.
        const qsizetype before = pages().size();
        await(client.sync->feedSync().invalidateAndAwait());
        // The query starts after 0-251, so the item that came in live has moved the head too. The
        // size check below shows that this read added no duplicate.
        QCOMPARE(pages().mid(before), QStringList{"/v1/feed?limit=100&after=0-251"});
        QCOMPARE(client.storage->state().feedItems.size(), 251);
    }
};

// Runs on a core application without a GUI. The moc file is included because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(SyncRoadTest)
#include "test_sync_road.moc"
