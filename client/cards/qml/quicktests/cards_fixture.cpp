#include "cards_fixture.h"

#include "store/message_list_model.h"

#include <QFile>
#include <QJsonArray>

namespace tandry::testing {

namespace {

// A 4x4 PNG: two colours, so that a picture of it is never blank.
const char* kPng = "iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAIAAACQkWg2AAABxklEQVR4nA3LIbJFUAAA0Lcc+"
                   "Y8oSJIgGvlmI54gSYJo5JuNKEiSIFqAxXynn1/"
                   "iTpyJPbEmYmJJTIkhIdEmQqJJVIkikSX+fqk7dab21JqKqSU1pYaUVJsKqSZVpYpUln4hd+"
                   "fO3J5bczG35KbckJNrcyHX5KpckcvyL5Tu0lnaS2splpbSVBpKSm0plJpSVSpKWfmF2l07a3ttrcXaUptqQ02trYV"
                   "aU6tqRS2rvxDcwRnswRrEYAmmYAgEbRCCJqiCIsjCFzp35+zsnbUTO0tn6gwdnbYTOk2n6hSdrPtC7+"
                   "6dvb239mJv6U29oafX9kKv6VW9opf1Xxjdo3O0j9ZRHC2jaTSMjNpRGDWjalSMsvELs3t2zvbZOouzZTbNhplZOwu"
                   "zZlbNilk2fyG6ozPaozWK0RJN0RCJ2ihETVRFRZTFL2zuzbnZN+smbpbNtBk2Nu0mbJpNtSk22faFw304D/"
                   "thPcTDcpgOw8GhPYRDc6gOxSE7vnC5L+dlv6yXeFku02W4uLSXcGku1aW4ZNcXHvfjfOyP9REfy2N6DA+"
                   "P9hEezaN6FI/s+cLrfp2v/bW+4mt5Ta/h5dW+wqt5Va/ilb3+/gENgHcQwe3koAAAAABJRU5ErkJggg==";

// A call and its result are separate records, paired by the same id.
QJsonObject toolCall(const QString& id, const QString& name, const QJsonObject& input) {
    return QJsonObject{{"toolCall", QJsonObject{{"id", id}, {"name", name}, {"input", input}}}};
}

QJsonObject toolResult(const QString& id, const QJsonValue& content, bool isError = false) {
    return QJsonObject{{"toolResult", QJsonObject{{"id", id}, {"content", content}, {"isError", isError}}}};
}

} // namespace

CardsFixture::CardsFixture() {
    // Without a client nothing is seeded, and messages() stays null.
    if (!m_client)
        return;
    const QJsonObject seeded =
        m_client
            ->control("POST", "/sessions", QJsonObject{{"files", QJsonObject{{"README.md", "# Parser\n"}}}})
            .toObject();
    // The server picks the id; every later request and query of the fixture uses it.
    m_sessionId = seeded.value("id").toString();
    const QJsonArray image{QJsonObject{
        {"type", "image"},
        {"source", QJsonObject{{"type", "base64"}, {"media_type", "image/png"}, {"data", kPng}}}}};
    // The two questions differ on purpose of coverage: the first has a header and takes several
    // choices, the second has neither, so its text stands in for the header and a new choice
    // replaces the old one.
    const QJsonObject questions{
        {"questions",
         QJsonArray{
             QJsonObject{{"header", "Scope"},
                         {"question", "Which parts should the refactor touch?"},
                         {"multiSelect", true},
                         {"options", QJsonArray{QJsonObject{{"label", "Parser"},
                                                            {"description", "The tokenizer and its tests"}},
                                                QJsonObject{{"label", "Command line"}}}}},
             QJsonObject{
                 {"question", "Ship it today?"},
                 {"options", QJsonArray{QJsonObject{{"label", "Yes"}}, QJsonObject{{"label", "No"}}}}}}}};
    // "toolu_ask" is the one call without a result here, so it stays open for the permission
    // request posted below under the same id.
    const QJsonArray records{
        QJsonObject{{"event", QJsonObject{{"type", "switch"}, {"mode", "remote"}}}},
        QJsonObject{{"text", "I'll look at the **parser** first.\n\n- tokens\n- spans"}},
        toolCall("toolu_read", "Frobnicate", QJsonObject{{"path", "src/parser.ts"}, {"depth", 2}}),
        toolResult("toolu_read", "export function parse(input: string): Token[]"),
        toolCall("toolu_fail", "Deploy", QJsonObject{{"target", "staging"}}),
        toolResult("toolu_fail", "Error: the staging host refused the connection (ECONNREFUSED)", true),
        toolCall("toolu_shot", "Screenshot", QJsonObject{{"url", "http://localhost:3000"}}),
        toolResult("toolu_shot", image),
        toolCall("toolu_ask", "mcp__tandry__ask_user", questions),
        QJsonObject{{"event", QJsonObject{{"type", "limit-reached"}, {"endsAt", 1766000000}}}},
        QJsonObject{{"text", "What next?\n\n<options>\n<option>Run the linter</option>\n<option>Stop "
                             "here</option>\n</options>"}},
    };
    m_client->control("POST", "/sessions/" + m_sessionId + "/messages", QJsonObject{{"records", records}});
    m_client->control(
        "POST", "/sessions/" + m_sessionId + "/permission-requests",
        QJsonObject{{"id", "toolu_ask"}, {"tool", "mcp__tandry__ask_user"}, {"arguments", questions}});

    // The history and the request are on the server by now, so the client meets them as existing
    // data when it connects.
    if (!m_client->restoreConnected())
        return;
    m_messages = std::make_unique<MessageListModel>(*m_client->storage);
    m_messages->setSessionId(m_sessionId);
    m_client->sync->onSessionVisible(m_sessionId);
    // The question is among the last records, so its tool call in the client's store serves as the
    // sign that the history has arrived. After 20 seconds without it, m_ready is false.
    m_ready = QTest::qWaitFor(
        [this] { return m_client->toolCall(m_sessionId, "mcp__tandry__ask_user") != nullptr; }, 20000);
}

CardsFixture::~CardsFixture() {
    // The model was built on the client's storage, so it is released here, before the base class
    // is torn down.
    m_messages.reset();
}

QObject* CardsFixture::messages() const {
    return m_messages.get();
}

void CardsFixture::requestPermission(const QString& toolId, const QString& command, const QString& text,
                                     const QString& toolName) {
    // The script must be in place before the message goes out, because that message is what starts
    // the scripted reply.
    scriptBashPermission(m_sessionId, toolId, command);
    // kPng is base64 text already, while the file's bytes are encoded here, so both attachments
    // carry the same form of data.
    const QList<OutgoingAttachment> images{{QString(), "image/png", kPng}};
    const QList<OutgoingAttachment> files{
        {"../../notes.sh", "application/x-sh", QByteArray("echo hi\n").toBase64()}};
    // This covers the sending only; a caller that needs the request itself polls
    // permissionStatus() until it is "pending".
    await(m_client->sync->sendMessage(m_sessionId, text, QString(), images, files));
}

int CardsFixture::rpcCount(const QString& method) {
    const QJsonArray log =
        m_client->control("GET", "/state").toObject().value("companion").toObject().value("rpcLog").toArray();
    // The log is shared by all sessions, so target and method must both match: two "permission"
    // calls for this session and one for another count as 2.
    int count = 0;
    for (const QJsonValue& entry : log)
        if (entry.toObject().value("target").toString() == m_sessionId &&
            entry.toObject().value("method").toString() == method)
            ++count;
    return count;
}

QString CardsFixture::permissionStatus(const QString& toolName, const QString& command) const {
    return toolPermissionStatus(m_sessionId, toolName, command);
}

QString CardsFixture::permissionMode() const {
    const Session* session = m_client->sync->storage().session(m_sessionId);
    // An unknown session and a session without a mode both give an empty text.
    return session ? session->permissionMode.value_or(QString()) : QString();
}

void CardsFixture::refuseNextPermission() {
    m_client->control(
        "POST", "/rpc-behaviour",
        QJsonObject{{"method", "permission"}, {"target", m_sessionId}, {"behaviour", "refuse"}});
}

QJsonObject CardsFixture::completedRequest(const QString& id) {
    // Each missing step yields an empty object, so the chain needs no checks and a request not yet
    // completed comes out empty.
    return companionSession(m_sessionId)
        .value("agentState")
        .toObject()
        .value("completedRequests")
        .toObject()
        .value(id)
        .toObject();
}

QJsonValue CardsFixture::recordedAnswers(const QString& id) {
    const QJsonObject completed = completedRequest(id);
    // A missing key would give an undefined value; it is turned into null so that tests can
    // compare with null.
    return completed.contains("answers") ? completed.value("answers") : QJsonValue(QJsonValue::Null);
}

int CardsFixture::userTextCount(const QString& text) const {
    return m_client->count(m_sessionId, Message::Kind::UserText, text);
}

void CardsFixture::refuseChannel() {
    // The refusals are set up before the live channel is dropped; in the other order the client
    // could reconnect in between.
    m_client->control("POST", "/refuse-handshakes", QJsonObject{{"count", 1000}});
    m_client->control("POST", "/drop", QJsonObject{{"mode", "transport"}});
}

void CardsFixture::admitChannel() {
    // A count of 0 cancels whatever is left of the 1000 refusals.
    m_client->control("POST", "/refuse-handshakes", QJsonObject{{"count", 0}});
}

void CardsFixture::breakOutbox() {
    // A plain file can be created at this path only if no directory stands there, so the outbox is
    // cleared first. The blocker closes at the end of the scope, but the empty file stays on disk.
    m_client->outbox->clearAll();
    QFile blocker(m_client->outbox->folder());
    blocker.open(QIODevice::WriteOnly);
}

void CardsFixture::mendOutbox() {
    // This removes a plain file only; if the path is a directory again, it is left alone.
    QFile::remove(m_client->outbox->folder());
}

void CardsFixture::sendText(const QString& text) {
    await(m_client->sync->sendMessage(m_sessionId, text));
}

QString CardsFixture::channelStatus() const {
    return m_client->storage->socketStatus();
}

int CardsFixture::companionReceived() {
    // Counts what reached the companion, whereas userTextCount() counts what the client's own
    // store holds.
    return int(companionSession(m_sessionId).value("received").toArray().size());
}

int CardsFixture::agentTextCount(const QString& text) const {
    return m_client->count(m_sessionId, Message::Kind::AgentText, text);
}

} // namespace tandry::testing
