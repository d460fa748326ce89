#include "session_screen_fixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDropEvent>
#include <QFile>
#include <QJsonArray>
#include <QMimeData>
#include <QQuickWindow>
#include <QUuid>

namespace tandry::testing {

namespace {

// A complete record with role and content, unlike the agent's lines, which are posted in the short
// `{"text": ...}` form.
QJsonObject userRecord(const QString& text) {
    return {{"record",
             QJsonObject{{"role", "user"}, {"content", QJsonObject{{"type", "text"}, {"text", text}}}}}};
}

// The id ties a call to its result: toolResult has to be given the same one.
QJsonObject toolCall(const QString& id, const QString& name, const QJsonObject& input) {
    return {{"toolCall", QJsonObject{{"id", id}, {"name", name}, {"input", input}}}};
}

QJsonObject toolResult(const QString& id, const QString& content) {
    return {{"toolResult", QJsonObject{{"id", id}, {"content", content}}}};
}

// One record for each line, so each line becomes a message of its own and not a paragraph of one.
QJsonArray textLines(const QStringList& lines) {
    QJsonArray records;
    for (const QString& line : lines)
        records.append(QJsonObject{{"text", line}});
    return records;
}

} // namespace

// Without a client it returns at once, leaving the ids empty. The machine comes first because
// every session names it.
SessionScreenFixture::SessionScreenFixture() {
    if (!m_client)
        return;
    m_machineId =
        m_client
            ->control("POST", "/machines",
                      QJsonObject{{"metadata", QJsonObject{{"host", "ada-macbook"}, {"platform", "darwin"}}}})
            .toObject()
            .value("id")
            .toString();
    // A reply that is no object, or has no id, ends up as an empty string through the Qt JSON
    // defaults, which is how a failed creation shows.
    const auto session = [this](const QString& folder, const QJsonObject& metadata) {
        return m_client
            ->control("POST", "/sessions",
                      QJsonObject{{"machineId", m_machineId}, {"folder", folder}, {"metadata", metadata}})
            .toObject()
            .value("id")
            .toString();
    };
    m_sessionId = session(
        "tokenizer", {{"host", "ada-macbook"},
                      {"os", "darwin"},
                      {"version", "0.9.0"},
                      {"summary", QJsonObject{{"text", "Tokenizer keeps whitespace"}, {"updatedAt", 1}}}});
    m_emptySessionId = session("notes", {{"host", "ada-macbook"}, {"os", "darwin"}});
    m_replySessionId = session("replies", {{"host", "ada-macbook"}, {"os", "linux"}});

    // Each tool call is followed by its result under the same id, t1 to t4, so no tool is left
    // running. The talk ends on a user's message that has no answer.
    QJsonArray records{
        userRecord("The tokenizer drops whitespace inside string literals. Can you make that an option?"),
        QJsonObject{{"text", "Let me look at how the parser reads its input first."}},
        toolCall("t1", "Read", {{"file_path", "src/parser.ts"}}),
        toolResult("t1", "export function parse(input: string): Token[] { ... }"),
        toolCall("t2", "Grep", {{"pattern", "isWhitespace"}, {"path", "src"}}),
        toolResult("t2", "src/parser.ts:6\nsrc/lexer.ts:12"),
        QJsonObject{{"text",
                     "The whitespace check sits in the main loop. I'll add a `keepWhitespace` option to "
                     "`ParseOptions` and skip the check when it is set."}},
        toolCall("t3", "Edit", {{"file_path", "src/parser.ts"}, {"old_string", "a"}, {"new_string", "b"}}),
        toolResult("t3", "The file src/parser.ts has been updated."),
        toolCall("t4", "Bash", {{"command", "npm test"}, {"description", "Run the test suite"}}),
        toolResult("t4", "42 passing"),
        QJsonObject{{"text",
                     "Done: `parse(input, { keepWhitespace: true })` now keeps whitespace, and all 42 "
                     "tests pass."}},
        userRecord("Thanks! Please also add a test for tabs."),
    };
    // One at a time, so that each has a time of its own.
    for (const QJsonValue& record : records) {
        m_client->control("POST", "/sessions/" + m_sessionId + "/messages",
                          QJsonObject{{"records", QJsonArray{record}}});
        // The pause moves the clock on by some milliseconds, so two records posted in a row don't
        // share a time and their order is settled.
        QTest::qWait(3);
    }
    // The checks stop at the first that fails: no connection is tried without a main session. The
    // wait is for the reply session because it was created last.
    m_ready =
        !m_sessionId.isEmpty() && m_client->restoreConnected() &&
        QTest::qWaitFor([this] { return m_client->storage->session(m_replySessionId) != nullptr; }, 20000);
}

SessionScreenFixture::~SessionScreenFixture() = default;

QObject* SessionScreenFixture::storage() const {
    return m_client ? m_client->storage.get() : nullptr;
}

void SessionScreenFixture::agentSays(const QString& sessionId, const QStringList& lines) {
    m_client->control("POST", "/sessions/" + sessionId + "/messages",
                      QJsonObject{{"records", textLines(lines)}});
}

void SessionScreenFixture::scriptReply(const QString& sessionId, const QStringList& lines) {
    // `replies` is a list of replies, each itself a list of records. The lines "a" and "b" give
    // `[[{text: a}, {text: b}]]`, one reply with two messages, not two replies.
    m_client->control("POST", "/sessions/" + sessionId + "/script",
                      QJsonObject{{"replies", QJsonArray{textLines(lines)}}});
}

// The texts as they reached the companion, in its order. A message without a text still adds an
// empty string, so the size matches the number received.
QStringList SessionScreenFixture::received(const QString& sessionId) {
    QStringList texts;
    for (const QJsonValue& message : companionSession(sessionId).value("received").toArray())
        texts << message.toObject()
                     .value("record")
                     .toObject()
                     .value("content")
                     .toObject()
                     .value("text")
                     .toString();
    return texts;
}

int SessionScreenFixture::aborts(const QString& sessionId) {
    return int(companionSession(sessionId).value("aborts").toArray().size());
}

// Makes `count` messages, questions and answers in turn, plus one final message. It returns the id
// only once the client's storage holds them all, so a test can scroll at once.
QString SessionScreenFixture::makeLongSession(int count) {
    const QString id =
        m_client
            ->control("POST", "/sessions",
                      QJsonObject{{"machineId", m_machineId},
                                  {"folder", QStringLiteral("long-%1").arg(count)},
                                  {"metadata", QJsonObject{{"host", "ada-macbook"}, {"os", "darwin"}}}})
            .toObject()
            .value("id")
            .toString();
    if (id.isEmpty())
        return {};
    // Posting in batches keeps single requests small. For a count of 2500 the batches start at 0,
    // 1000 and 2000, and std::min ends the last at 2500.
    const int batch = 1000;
    for (int start = 0; start < count; start += batch) {
        QJsonArray records;
        for (int i = start; i < std::min(count, start + batch); ++i) {
            // Even numbers are the user's and odd ones the agent's: a count of 400 runs from
            // question 0 to answer 399.
            if (i % 2 == 0)
                records.append(userRecord(QStringLiteral("Question %1: what does step %1 change?").arg(i)));
            else
                records.append(
                    QJsonObject{{"text", QStringLiteral("Answer %1: step %1 renames a variable and "
                                                        "updates its two callers.")
                                             .arg(i)}});
        }
        m_client->control("POST", "/sessions/" + id + "/messages", QJsonObject{{"records", records}});
    }
    // One more, written after the others so that it is the newest by its time.
    QTest::qWait(5);
    m_client->control("POST", "/sessions/" + id + "/messages",
                      QJsonObject{{"records", QJsonArray{QJsonObject{{"text", "The newest message."}}}}});
    // Counts the extra message too, so for 400 the wait below is for 401.
    ++count;
    Sync& engine = *m_client->sync;
    const bool loaded = QTest::qWaitFor(
        [&] {
            if (!m_client->storage->session(id))
                return false;
            // Asked for again at each poll until enough messages are there. It comes after the
            // check above because the session must be known to the storage first.
            engine.resyncSessionMessages(id);
            const SessionMessages* shown = m_client->storage->sessionMessages(id);
            return shown && shown->messages.size() >= count;
        },
        60000);
    return loaded ? id : QString();
}

// Makes `calls` finished tool calls, each with 20 lines of output and a closing sentence, for a
// conversation with many tool rows.
QString SessionScreenFixture::makeToolSession(int calls) {
    const QString id =
        m_client
            ->control("POST", "/sessions",
                      QJsonObject{{"machineId", m_machineId},
                                  {"folder", QStringLiteral("tools-%1").arg(calls)},
                                  {"metadata", QJsonObject{{"host", "ada-macbook"}, {"os", "darwin"}}}})
            .toObject()
            .value("id")
            .toString();
    if (id.isEmpty())
        return {};
    QStringList output;
    for (int line = 1; line <= 20; ++line)
        output << QStringLiteral("line %1 of the build").arg(line);
    for (int i = 0; i < calls; ++i) {
        // The ids b0, b1 and so on differ for each call, so every result finds its own call.
        const QString call = QStringLiteral("b%1").arg(i);
        const QJsonArray records{
            toolCall(call, "Build", {{"step", QStringLiteral("step-%1").arg(i)}}),
            toolResult(call, output.join('\n')),
            QJsonObject{{"text", QStringLiteral("Step %1 built.").arg(i)}},
        };
        for (const QJsonValue& record : records) {
            m_client->control("POST", "/sessions/" + id + "/messages",
                              QJsonObject{{"records", QJsonArray{record}}});
            QTest::qWait(3);
        }
    }
    Sync& engine = *m_client->sync;
    const bool loaded = QTest::qWaitFor(
        [&] {
            if (!m_client->storage->session(id))
                return false;
            engine.resyncSessionMessages(id);
            const SessionMessages* shown = m_client->storage->sessionMessages(id);
            // Three records are posted for each call but only two messages are expected, as the
            // result gets none of its own in this count. 10 calls post 30 records and wait for 20
            // messages.
            return shown && shown->messages.size() >= 2 * calls;
        },
        60000);
    return loaded ? id : QString();
}

QString SessionScreenFixture::makeWorkSession() {
    const QString id = m_client
                           ->control("POST", "/sessions",
                                     QJsonObject{{"machineId", m_machineId},
                                                 {"folder", "parser"},
                                                 {"metadata", QJsonObject{{"host", "ada-macbook"},
                                                                          {"os", "darwin"},
                                                                          {"path", "/Users/ada/parser"},
                                                                          {"flavor", "claude"}}}})
                           .toObject()
                           .value("id")
                           .toString();
    if (id.isEmpty())
        return {};
    // Covers Markdown with a list and a code block, an edit with old and new text, and commands
    // with output. The last call, w3, has no result, so it stays unfinished.
    const QJsonArray records{
        userRecord("Numbers like 1e10 come out as two tokens. Can you fix the lexer?"),
        QJsonObject{{"text", "## What goes wrong\n\nThe lexer stops a number at the `e`:\n\n"
                             "- `readNumber` only accepts digits and one `.`\n"
                             "- the exponent then starts a new identifier\n\n"
                             "```ts\nlexer.tokens(\"1e10\") // [Number(1), Identifier(e10)]\n```"}},
        toolCall("w1", "Edit",
                 {{"file_path", "/Users/ada/parser/src/lexer.ts"},
                  {"old_string", "function readNumber(s: Scanner) {\n  while (isDigit(s.peek())) s.next()\n"
                                 "  return s.slice()\n}"},
                  {"new_string", "function readNumber(s: Scanner) {\n  while (isDigit(s.peek())) s.next()\n"
                                 "  if (s.peek() === 'e') readExponent(s)\n  return s.slice()\n}"}}),
        toolResult("w1", "The file /Users/ada/parser/src/lexer.ts has been updated."),
        toolCall("w2", "Bash", {{"command", "npm test -- lexer"}, {"description", "Run the lexer tests"}}),
        toolResult("w2", "> parser@1.4.0 test\n> vitest run lexer\n\n ✓ lexer.test.ts (18 tests) 41ms\n\n"
                         " Test Files  1 passed (1)\n      Tests  18 passed (18)"),
        QJsonObject{{"text", "All 18 lexer tests pass. Running the whole suite now."}},
        toolCall("w3", "Bash", {{"command", "npm test"}, {"description", "Run the whole test suite"}}),
    };
    for (const QJsonValue& record : records) {
        m_client->control("POST", "/sessions/" + id + "/messages",
                          QJsonObject{{"records", QJsonArray{record}}});
        QTest::qWait(3);
    }
    Sync& engine = *m_client->sync;
    const bool loaded = QTest::qWaitFor(
        [&] {
            if (!m_client->storage->session(id))
                return false;
            engine.resyncSessionMessages(id);
            const SessionMessages* shown = m_client->storage->sessionMessages(id);
            // Eight records are posted, two of them tool results, which leaves six messages to
            // wait for. Adding a record above means changing this number.
            return shown && shown->messages.size() >= 6;
        },
        20000);
    return loaded ? id : QString();
}

void SessionScreenFixture::scriptPermission(const QString& sessionId, const QString& toolId,
                                            const QString& command) {
    // The tool is always Bash here; permissionStatus looks for the same tool, with the command to
    // tell requests apart, so both need the identical command text.
    scriptBashPermission(sessionId, toolId, command);
}

void SessionScreenFixture::userSends(const QString& sessionId, const QString& text) {
    // Goes through the client's own sync instead of control(), so the message takes the same path
    // as one sent from the app.
    await(m_client->sync->sendMessage(sessionId, text));
}

QString SessionScreenFixture::permissionStatus(const QString& sessionId, const QString& command) const {
    return toolPermissionStatus(sessionId, QStringLiteral("Bash"), command);
}

QString SessionScreenFixture::storedDraft(const QString& sessionId) const {
    const Session* session = m_client->storage->session(sessionId);
    // A session that isn't stored and one without a draft both give an empty string.
    return session && session->draft ? *session->draft : QString();
}

// Sends a passing activity update and waits until the storage shows it, so the caller can check
// the screen right away. If the session already has this value, the wait ends before the update
// has arrived. A timeout only warns; the test goes on.
void SessionScreenFixture::setThinking(const QString& sessionId, bool thinking) {
    m_client->control(
        "POST", "/ephemeral",
        QJsonObject{{"payload", QJsonObject{{"type", "activity"},
                                            {"id", sessionId},
                                            {"active", true},
                                            {"activeAt", double(QDateTime::currentMSecsSinceEpoch())},
                                            {"thinking", thinking}}}});
    const bool arrived = QTest::qWaitFor(
        [&] {
            const Session* session = m_client->storage->session(sessionId);
            return session && session->thinking == thinking;
        },
        5000);
    if (!arrived)
        qWarning("The session's activity never arrived");
}

void SessionScreenFixture::setAgentState(const QString& sessionId, const QJsonObject& agentState) {
    // Returns without waiting for the client to take the state over, unlike setThinking, so
    // callers that depend on it must wait themselves.
    m_client->control("PUT", "/sessions/" + sessionId + "/agent-state",
                      QJsonObject{{"agentState", agentState}});
}

QString SessionScreenFixture::makeNamedSession(const QString& text) {
    // The same text goes into the host, the path and the summary, so one call tries an awkward
    // name in each place that shows one of them.
    const QJsonObject metadata{{"host", text},
                               {"path", "/Users/ada/" + text},
                               {"summary", QJsonObject{{"text", text}, {"updatedAt", 1}}}};
    const QString id =
        m_client
            ->control("POST", "/sessions",
                      QJsonObject{{"machineId", m_machineId}, {"folder", "named"}, {"metadata", metadata}})
            .toObject()
            .value("id")
            .toString();
    if (id.isEmpty())
        return {};
    // No messages are posted, so the session being in the storage is enough.
    return QTest::qWaitFor([&] { return m_client->storage->session(id) != nullptr; }, 20000) ? id : QString();
}

void SessionScreenFixture::agentReportsUsage(const QString& sessionId, int contextTokens) {
    // Posted as a full agent record because the short text form has no room for the token usage.
    // Each call gets a new uuid, so repeated reports remain separate messages.
    const QJsonObject message{
        {"role", "assistant"},
        {"model", "claude-standin"},
        {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", "Read the whole project."}}}},
        {"usage", QJsonObject{{"input_tokens", contextTokens}, {"output_tokens", 40}}}};
    const QJsonObject record{
        {"role", "agent"},
        {"content",
         QJsonObject{{"type", "output"},
                     {"data", QJsonObject{{"type", "assistant"},
                                          {"uuid", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                          {"parentUuid", QJsonValue::Null},
                                          {"message", message}}}}}};
    m_client->control("POST", "/sessions/" + sessionId + "/messages",
                      QJsonObject{{"records", QJsonArray{QJsonObject{{"record", record}}}}});
}

// Plays a drag of one file onto the middle of the item and returns whether the drop was accepted.
// It also returns false when the item is null or in no window, or the file can't be made.
bool SessionScreenFixture::dropFile(QQuickItem* item, const QString& name, int size) {
    QQuickWindow* window = item ? item->window() : nullptr;
    if (!window)
        return false;
    QFile file(m_files.filePath(name));
    // resize() gives the file its length without writing any content, so even a large size costs
    // little.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return false;
    file.close();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file.fileName())});
    // Drag events sent to a window use its coordinates: the middle of a 100 by 40 item is (50, 20)
    // in the item and is then mapped to the scene.
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // The order matters: a drop reaches an item only if the enter and move before it made that
    // item the target. sendEvent delivers each one before it returns, so `data` can live on the
    // stack.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

} // namespace tandry::testing
