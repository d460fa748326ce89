/*
 * Pins down the wording the voice agent is given: message and session texts, previews, the thread
 * and Rooms contexts, and language codes. The expected strings are compared exactly, so a changed
 * blank line or label fails here. Lists are passed in newest first or out of order where sorting
 * matters, and long ones check where each text is cut. One test also runs VoiceHooks, which
 * decides when these texts are sent and whether as silent context or as a turn.
 */
#include "messages_fixture.h"
#include "rooms/rooms_storage.h"
#include "voice/languages.h"
#include "voice/rooms_context.h"
#include "voice/voice_hooks.h"
#include "voice/voice_texts.h"

#include <QJsonArray>
#include <QTest>

using namespace tandry;
using namespace tandry::voice;
using namespace tandry::voice::testing;

class TestVoiceTexts : public QObject {
    Q_OBJECT

    static QList<MessagePtr> numbered(int count) {
        // Odd numbers become user texts and even ones agent texts, with the number as the time as
        // well: numbered(3) holds u3, a2, u1.
        QList<MessagePtr> list;
        // Given newest first, as the store keeps them: every text must still come out oldest first.
        for (int i = count; i >= 1; --i)
            list << (i % 2 ? userText(QString("m%1").arg(i), i, QString("u%1").arg(i))
                           : agentText(QString("m%1").arg(i), i, QString("a%1").arg(i)));
        return list;
    }

private slots:
    void messageTexts_data() {
        QTest::addColumn<MessagePtr>("message");
        QTest::addColumn<QString>("agent");
        QTest::addColumn<QString>("expected");
        QTest::newRow("agent text") << agentText("a", 1, "Done.") << "Codex"
                                    << "Codex: \n<text>Done.</text>";
        QTest::newRow("user text") << userText("u", 1, "Fix it") << "Claude"
                                   << "User sent message: \n<text>Fix it</text>";
        // An empty result means there is nothing to say; callers drop such messages instead of
        // sending an empty label.
        QTest::newRow("empty agent text") << agentText("a", 1, "") << "Claude"
                                          << "";
        QTest::newRow("tool with description") << toolCall("t", 1, "Bash", QString("Run tests")) << "Claude"
                                               << "Claude is using Bash - Run tests";
        // A missing tool name is spoken as "unknown", since the description alone still makes the
        // message worth telling.
        QTest::newRow("unnamed tool with description") << toolCall("t", 1, "", QString("Look")) << "Claude"
                                                       << "Claude is using unknown - Look";
        QTest::newRow("tool without description") << toolCall("t", 1, "Bash") << "Claude"
                                                  << "";
        QTest::newRow("event") << agentEvent("e", 1, {"ready", {}, {}, 0}) << "Claude"
                               << "";
    }
    void messageTexts() {
        QFETCH(MessagePtr, message);
        QFETCH(QString, agent);
        QFETCH(QString, expected);
        QCOMPARE(formatMessage(*message, agent), expected);
    }

    void newMessagesDropWhatSaysNothing() {
        // When every message is silent the heading is left out too, so the result is entirely
        // empty.
        QCOMPARE(formatNewMessages("s1", {toolCall("t1", 1, "Read"), toolCall("t2", 2, "Bash")}), QString());
        // The agent's message is listed first but has time 2, the user's has time 1, so the user's
        // comes out first. With no name given the agent is called "Claude Code".
        QCOMPARE(formatNewMessages("s1", {agentText("b", 2, "second"), userText("a", 1, "first"),
                                          toolCall("t", 3, "Read")}),
                 QString("New messages in session: s1\n\nUser sent message: \n<text>first</text>\n\n"
                         "Claude Code: \n<text>second</text>"));
    }

    void historyKeepsTheNewestFiftyOldestFirst() {
        // Of 100 messages, 51 to 100 remain. 51 is odd, hence the user text u51 at the start, and
        // 100 is even, hence a100 at the end; a50 is the first one cut off.
        const QString history = formatHistory("s1", numbered(100));
        QVERIFY(history.startsWith("History of messages in session: s1 (oldest first, newest last)\n\n"
                                   "User sent message: \n<text>u51</text>"));
        QVERIFY(history.endsWith("Claude Code: \n<text>a100</text>"));
        QVERIFY(!history.contains("<text>a50</text>"));
        QCOMPARE(history.count("<text>"), 50);
        // A limit of 0 means no limit, so all 60 messages are kept, ten more than the default
        // allows.
        QCOMPARE(formatHistory("s1", numbered(60), kDefaultAgentName, 0).count("<text>"), 60);
    }

    void fixedTexts() {
        const Session codex = session("s9", 1, "codex", "Refactor parser");
        QCOMPARE(
            formatSessionFocus("s9", "Codex"),
            QString(
                "Session became focused: s9. The AI agent / coding harness running this session is Codex."));
        QCOMPARE(
            formatReadyEvent("s9", "Codex"),
            QString("Codex done working in session: s9. The previous message(s) are the summary of the work "
                    "done. Report this to the human immediately."));
        QCOMPARE(
            formatPermissionRequest("s9", "r1", "Bash", QJsonObject{{"command", "ls"}}, agentNameOf(codex)),
            QString("Codex is requesting permission to use Bash (session s9):\n<request_id>r1</request_id>\n"
                    "<tool_name>Bash</tool_name>\n<tool_args>{\"command\":\"ls\"}</tool_args>"));
        // The summary appears twice, once under the top heading and once in a section of its own;
        // the run of blank lines before the history is part of the expected text.
        QCOMPARE(
            formatSessionFull(codex, {userText("u", 1, "hi")}),
            QString("# Session ID: s9\n\n# AI agent / coding harness running this session: Codex\n\n"
                    "# Project path: /home/u/project\n\n# Session summary:\nRefactor parser\n\n"
                    "## Session Summary\n\nRefactor parser\n\n\n\n## Our interaction history so far\n\n\n\n"
                    "History of messages in session: s9 (oldest first, newest last)\n\n"
                    "User sent message: \n<text>hi</text>"));
        // With no agent kind, summary or path, the agent's name falls back to "Claude", the path
        // and summary headings stay with nothing after them, and the second summary section
        // disappears.
        Session bare = session("s2", 1, {}, {}, {});
        QVERIFY(formatSessionFull(bare, {}).startsWith(
            "# Session ID: s2\n\n# AI agent / coding harness running this session: Claude\n\n# Project path: "
            "\n\n"
            "# Session summary:\n\n\n## Our interaction history so far"));
    }

    void previews_data() {
        QTest::addColumn<MessagePtr>("message");
        QTest::addColumn<QString>("speaker");
        QTest::addColumn<QString>("text");
        // The message is copied so that its display text can be set; the preview must prefer that
        // text to the raw one.
        auto shown = std::make_shared<Message>(*userText("u", 1, "raw text"));
        shown->displayText = "shown text";
        QTest::newRow("user display text") << MessagePtr(shown) << "user"
                                           << "shown text";
        QTest::newRow("tool with state") << toolCall("t", 1, "Edit", {}, "running") << "assistant"
                                         << "Used tool: Edit (running)";
        QTest::newRow("tool unnamed, no state") << toolCall("t", 1, "", {}, "") << "assistant"
                                                << "Used tool: tool";
        QTest::newRow("mode switch") << agentEvent("e", 1, {"switch", "remote", {}, 0}) << "system"
                                     << "Switched to remote mode";
        QTest::newRow("event message") << agentEvent("e", 1, {"message", {}, "Compacted", 0}) << "system"
                                       << "Compacted";
        // 1 Jan 2026 09:05 UTC, in seconds.
        QTest::newRow("usage limit") << agentEvent("e", 1, {"limit-reached", {}, {}, 1767258300}) << "system"
                                     << "Usage limit reached until 09:05";
        // An empty speaker marks a row for which no preview at all is expected.
        QTest::newRow("ready gives nothing") << agentEvent("e", 1, {"ready", {}, {}, 0}) << ""
                                             << "";
    }
    void previews() {
        QFETCH(MessagePtr, message);
        QFETCH(QString, speaker);
        QFETCH(QString, text);
        // The time zone is fixed to UTC so that the 09:05 of the usage limit row does not depend
        // on the machine running the test.
        const auto preview = buildMessagePreview(*message, QTimeZone::utc());
        QCOMPARE(preview.has_value(), !speaker.isEmpty());
        if (preview) {
            QCOMPARE(preview->speaker, speaker);
            QCOMPARE(preview->text, text);
        }
    }

    void threadContextCases() {
        // No list at all, as when a session's messages are not held, reads as a fresh
        // conversation. A list that yields no previews, as in the next case, reads as having no
        // recent history.
        QCOMPARE(threadContext("your project", {}, std::nullopt),
                 QString("Thread: \"your project\"\n\nStarting fresh conversation."));
        QCOMPARE(
            threadContext("P", "Look at tests", QList<MessagePtr>{agentEvent("e", 1, {"ready", {}, {}, 0})}),
            QString("Thread: \"P\"\n\nCurrent Focus: Look at tests\n\nNo recent conversation history."));
        // Only the newest 15 messages are used, 86 to 100, so the text opens with the agent's a86.
        const QString context = threadContext("P", {}, numbered(100));
        QVERIFY(context.startsWith("Thread: \"P\"\n\nRecent Conversation:\nAssistant: a86\n\nUser: u87"));
        QVERIFY(context.endsWith("Assistant: a100"));
        // One blank line follows the thread title and 14 separate the 15 messages, which makes 15.
        QCOMPARE(context.count("\n\n"), 15);

        // Lines are cut to 800 characters plus "..."; the newest are kept within 10000 characters.
        QList<MessagePtr> long_;
        // Each message repeats a letter of its own, from "b" for 1 to "p" for 15, so the ending
        // shows which message was kept last.
        for (int i = 1; i <= 15; ++i)
            long_ << agentText(QString::number(i), i, QString(1000, QChar('a' + i % 26)));
        const QString cut = threadContext("P", {}, long_);
        // A line is 11 characters of speaker label plus 803 of cut text, 814 in all. 10000 / 814
        // gives 12 whole lines, so the three oldest of the 15 messages are dropped.
        const int line = QString("Assistant: ").size() + 803;
        QCOMPARE(cut.count("..."), 10000 / line);
        QVERIFY(cut.endsWith(QString(800, QChar('a' + 15 % 26)) + "..."));
    }

    void hooksSendEachSessionOnceThenItsEvents() {
        QStringList context, turns;
        bool running = true;
        QHash<QString, Session> sessions{{"s1", session("s1", 1, "codex")}, {"s2", session("s2", 1)}};
        // The first group holds the running check, the context outlet and the turn outlet; the
        // second looks up a session and its messages. Answering nullopt for the messages means
        // that none are held.
        VoiceHooks hooks({[&] { return running; }, [&](const QString& t) { context << t; },
                          [&](const QString& t) {
                              turns << t;
                          }},
                         {[&](const QString& id) -> std::optional<Session> {
                              if (!sessions.contains(id))
                                  return std::nullopt;
                              return sessions.value(id);
                          },
                          [](const QString&) -> std::optional<QList<MessagePtr>> {
                              return std::nullopt;
                          }});
        // Starting returns the full context of s1 instead of sending it, and counts s1 as told.
        // The focus calls below therefore send only the short focus line, and the repeated one
        // sends nothing.
        const QString initial = hooks.onVoiceStarted("s1");
        QVERIFY(initial.startsWith("THIS IS AN ACTIVE SESSION: \n\n# Session ID: s1"));
        hooks.onSessionFocus("s1");
        hooks.onSessionFocus("s1");
        QCOMPARE(context, QStringList{formatSessionFocus("s1", "Codex")});
        // Permission requests and finished work go out as turns, not as context, so that the agent
        // speaks up about them.
        hooks.onPermissionRequested("s1", "r1", "Bash", QJsonObject{});
        QCOMPARE(turns.size(), 1);
        QVERIFY(turns[0].startsWith("Codex is requesting permission to use Bash"));
        hooks.onMessages("s2", {toolCall("t", 1, "Read")});
        QCOMPARE(context.size(), 2); // s2's full context; the tool call says nothing
        QVERIFY(context[1].startsWith("# Session ID: s2"));
        hooks.onReady("s2");
        QCOMPARE(turns.last(), formatReadyEvent("s2", "Claude"));
        // Once voice is no longer running an event is dropped, not kept for later: the number of
        // turns stays at 2.
        running = false;
        hooks.onReady("s2");
        QCOMPARE(turns.size(), 2);
    }

    void languages() {
        QCOMPARE(voice::languages().size(), 46);
        QCOMPARE(languageDisplayName(voice::languages().first()), QString("Auto-detect"));
        // A display name is the English name, then the native name in parentheses if it differs,
        // then the region after a dash. Italian shows no region although its code has one.
        QCOMPARE(languageDisplayName(*findLanguageByCode("en-US")), QString("English - United States"));
        QCOMPARE(languageDisplayName(*findLanguageByCode("zh-TW")), QString("Chinese (中文) - Traditional"));
        QCOMPARE(languageDisplayName(*findLanguageByCode("it-IT")), QString("Italian (Italiano)"));
        // Brazilian Portuguese keeps a code of its own, while pt-PT and de-AT shrink to the bare
        // language. An unset or unknown preference gives an empty code.
        QCOMPARE(voiceCodeFromPreference(QString("pt-BR")), QString("pt-br"));
        QCOMPARE(voiceCodeFromPreference(QString("pt-PT")), QString("pt"));
        QCOMPARE(voiceCodeFromPreference(QString("de-AT")), QString("de"));
        QCOMPARE(voiceCodeFromPreference(QString("lt-LT")), QString());
        QCOMPARE(voiceCodeFromPreference(std::nullopt), QString());
        QCOMPARE(voiceCodeFromPreference(QString("xx-XX")), QString());
        int without = 0;
        for (const Language& language : voice::languages())
            without += language.elevenLabsCode.isEmpty();
        QCOMPARE(without, 7); // auto-detect and six languages
    }

    void roomsContext() {
        QCOMPARE(buildRoomsContext({}), QString("No conversations in Rooms yet."));
        // An empty author makes a user message, shown as "You"; otherwise the message is the
        // assistant's and carries the author's name.
        auto msg = [](const QString& author, const QString& content, bool system = false) {
            QJsonObject m{{"role", author.isEmpty() ? "user" : "assistant"}, {"content", content}};
            if (!author.isEmpty())
                m.insert("authorName", author);
            if (system)
                m.insert("system", true);
            return m;
        };
        RoomsSnapshot rooms;
        rooms.agents = {QJsonObject{{"id", "a1"}, {"name", "Coder"}, {"threadId", "tA"}},
                        QJsonObject{{"id", "a2"}, {"name", "Reviewer"}, {"threadId", "tB"}}};
        // The id "gone" belongs to no agent, so the line of agents that can be mentioned must pass
        // over it.
        rooms.channels = {QJsonObject{{"id", "c1"},
                                      {"name", "general"},
                                      {"threadId", "tC"},
                                      {"agentIds", QJsonArray{"a1", "a2", "gone"}}}};
        // The update times decide the order: tA (30) comes before tX (20). tX belongs to no agent
        // or channel and is titled "chat". tC holds only an empty and a system message, so it gets
        // no block, and tOld is newest but archived.
        rooms.threads = {
            QJsonObject{{"id", "tA"},
                        {"updatedAt", 30},
                        {"messages", QJsonArray{msg("", "hello\n\ncoder"), msg("Coder", "hi there")}}},
            QJsonObject{{"id", "tC"},
                        {"updatedAt", 10},
                        {"messages", QJsonArray{msg("", "", false), msg("", "joined", true)}}},
            QJsonObject{
                {"id", "tX"}, {"updatedAt", 20}, {"messages", QJsonArray{msg("", QString(300, 'x'))}}},
            QJsonObject{{"id", "tOld"},
                        {"updatedAt", 40},
                        {"archived", true},
                        {"messages", QJsonArray{msg("", "archived")}}}};
        // The focus on an empty channel thread: the focus line, no latest-message text.
        QCOMPARE(buildRoomsContext(rooms, "tC"),
                 QString("Agents you can @mention in the open channel #general: Coder, Reviewer.\n\n"
                         "### Coder (direct message)\nYou: hello coder\nCoder: hi there\n\n"
                         "### chat\nYou: ") +
                     QString(159, 'x') + "…");
        // With no thread given, the most recently updated one that is not archived counts as open:
        // tA at 30, not tOld at 40.
        const QString open = buildRoomsContext(rooms);
        QVERIFY(open.startsWith(
            "MOST RECENT MESSAGE (the latest message in Coder (direct message) — treat THIS as "
            "the current/last message):\nCoder: hi there\n\n### Coder (direct message) "
            "(currently open)\n"));
        QVERIFY(!open.contains("archived"));
        // A block that does not fit is skipped; a later, smaller one may still fit.
        const QString tight = buildRoomsContext(rooms, "tX", 100);
        QVERIFY(!tight.contains("### chat"));
        QVERIFY(tight.contains("### Coder (direct message)\n"));
    }

    // A message cut to fit the context ends where a character ends: an emoji at the cut is left out whole,
    // never half of it (a lone surrogate the voice service would turn into garbage).
    void roomsContextCutsWholeCharacters() {
        auto thread = [](const QString& id, int updatedAt, const QString& content) {
            return QJsonObject{{"id", id},
                               {"updatedAt", updatedAt},
                               {"messages", QJsonArray{QJsonObject{{"role", "user"}, {"content", content}}}}};
        };
        RoomsSnapshot rooms;
        // Each emoji code point takes two UTF-16 units. In tOpen the pair fills places 279 and
        // 280, and in tOther the thumb fills 159 and 160 with its skin tone after it, so both cuts
        // fall inside a pair and must move back to 278 and 158.
        rooms.threads = {thread("tOpen", 2, QString(278, 'o') + "😀" + QString(5, 'o')),
                         thread("tOther", 1, QString(158, 'x') + "👍🏽" + QString(5, 'y'))};
        const QString context = buildRoomsContext(rooms);
        // A lone surrogate makes the text invalid UTF-16, which catches a split pair anywhere in
        // the context; the text is printed on failure.
        QVERIFY2(QStringView(context).isValidUtf16(), qPrintable(context));
        QVERIFY(context.contains("(currently open)\nYou: " + QString(278, 'o') + "…\n\n"));
        QVERIFY(context.endsWith("### chat\nYou: " + QString(158, 'x') + "…"));
    }
};

QTEST_GUILESS_MAIN(TestVoiceTexts)
#include "test_voice_texts.moc"
