/*
 * Builds a fixed sample conversation, writes it into a store as one session and offers that
 * session as a list model. show() first undoes the showing before it, picks the given store or a
 * lazily built one, applies the records and then creates the list that reads them. close() and the
 * destructor both go through takeOut(), which drops the list before deleting the session beneath
 * it. The store is held by a guarded pointer, so one destroyed elsewhere reads as null and is left
 * alone.
 */
#include "dev/messages_demo.h"

#include "store/key_value_store.h"
#include "store/message_list_model.h"
#include "store/persistence.h"
#include "store/storage.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTemporaryDir>

namespace tandry {

namespace {

// The number only makes the id, so it must differ within the session: 3 gives "demo-record-3".
// `at` is in milliseconds.
NormalizedMessage record(int number, double at,
                         std::variant<UserContent, AgentContent, CompanionEvent> content) {
    NormalizedMessage message;
    message.id = QStringLiteral("demo-record-%1").arg(number);
    message.createdAt = at;
    message.content = std::move(content);
    return message;
}

AgentContent agent(NormalizedAgentItem item) {
    return AgentContent{{std::move(item)}, std::nullopt};
}

// A tool call and, in a later record, its result.
void addToolUse(std::vector<NormalizedMessage>& records, double calledAt, double answeredAt,
                const QString& id, const QString& name, const QJsonObject& input, const QString& output) {
    // Read before either push: with three records already present the call becomes number 4 and
    // the result number 5.
    const int number = int(records.size()) + 1;
    records.push_back(
        record(number, calledAt,
               agent(NormalizedToolCall{id, name, input, std::nullopt, id + QStringLiteral("-call"), {}})));
    // Carries the same tool id as the call, which ties the two together, while "-call" and
    // "-result" keep their own ids apart.
    records.push_back(record(
        number + 1, answeredAt,
        agent(NormalizedToolResult{id, output, false, id + QStringLiteral("-result"), {}, std::nullopt})));
}

} // namespace

std::vector<NormalizedMessage> demoMessageRecords(double now) {
    // Seconds before `now`, in milliseconds: at(60) is now - 60000, and at(0) is `now` itself.
    const auto at = [now](int secondsAgo) {
        return now - secondsAgo * 1000.0;
    };
    std::vector<NormalizedMessage> records{
        record(1, at(60),
               UserContent{
                   QStringLiteral("The tokenizer returns empty tokens for double spaces. Can you fix it?"),
                   std::nullopt, std::nullopt}),
        record(2, at(50),
               agent(NormalizedText{
                   QStringLiteral("I'll look at the tokenizer first. It splits on **white space** "
                                  "but keeps the empty strings between two spaces."),
                   QStringLiteral("demo-text-1"),
                   {}})),
        record(3, at(40),
               CompanionEvent{QStringLiteral("message"), {}, QStringLiteral("Context compacted"), 0}),
    };
    addToolUse(records, at(30), at(29), QStringLiteral("demo-edit"), QStringLiteral("Edit"),
               QJsonObject{{"file_path", "src/tokenizer.ts"},
                           {"old_string", "split(/\\s+/)"},
                           {"new_string", "split(/\\s+/).filter(Boolean)"}},
               QStringLiteral("ok"));
    addToolUse(records, at(20), at(15), QStringLiteral("demo-bash"), QStringLiteral("Bash"),
               QJsonObject{{"command", "npm test"}}, QStringLiteral("Tests: 12 passed, 12 total"));
    // Three records and two pairs stand before it, so this one is number 8.
    records.push_back(
        record(int(records.size()) + 1, at(0),
               agent(NormalizedText{
                   QStringLiteral("All tests pass now. The tokenizer drops empty tokens, and a test "
                                  "covers it:\n\n```ts\nexpect(tokenize(\"a  b\")).toEqual([\"a\", "
                                  "\"b\"])\n```"),
                   QStringLiteral("demo-text-2"),
                   {}})));
    return records;
}

MessagesDemoModel::MessagesDemoModel(QObject* parent)
    : QObject(parent) {
}

// Uses takeOut() and not close(), so messagesChanged is not emitted from an object being
// destroyed.
MessagesDemoModel::~MessagesDemoModel() {
    takeOut();
}

// Null until show() succeeds and again after close().
QAbstractItemModel* MessagesDemoModel::messages() const {
    return m_list.get();
}

// Built on first need and kept for later showings. Each layer is built on the one before it, and
// the members are declared in that order, so they are destroyed from the storage down to the
// directory.
Storage* MessagesDemoModel::ownStorage() {
    if (!m_ownStorage) {
        m_ownDir = std::make_unique<QTemporaryDir>();
        m_ownValues = std::make_unique<KeyValueStore>(m_ownDir->path(), QStringLiteral("messages-demo"));
        m_ownPersistence = std::make_unique<Persistence>(*m_ownValues);
        Storage::Hooks hooks;
        hooks.standalone = true;
        m_ownStorage = std::make_unique<Storage>(*m_ownPersistence, hooks);
    }
    return m_ownStorage.get();
}

void MessagesDemoModel::show(QObject* storage) {
    close();
    // An object that is not a Storage casts to null and ends the call with nothing shown; only a
    // null argument selects the model's own store.
    m_storage = storage ? qobject_cast<Storage*>(storage) : ownStorage();
    if (!m_storage)
        return;
    // A store that goes first takes its list with it.
    connect(m_storage, &QObject::destroyed, this, [this] {
        m_list.reset();
        emit messagesChanged();
    });
    m_storage->applyMessages(demoSessionId(),
                             demoMessageRecords(double(QDateTime::currentMSecsSinceEpoch())));
    m_list = std::make_unique<MessageListModel>(*m_storage);
    m_list->setSessionId(demoSessionId());
    // Emitted last, so a reader of messages() gets a list already bound to the filled session.
    emit messagesChanged();
}

void MessagesDemoModel::close() {
    // Noted before takeOut() clears the list, so closing twice signals once.
    const bool hadList = m_list != nullptr;
    takeOut();
    if (hadList)
        emit messagesChanged();
}

void MessagesDemoModel::takeOut() {
    m_list.reset();
    if (m_storage) {
        // Without this, a store shown earlier would still reach the destroyed handler when it
        // goes, and drop the list of the store shown after it.
        disconnect(m_storage, nullptr, this, nullptr);
        m_storage->deleteSession(demoSessionId());
    }
    m_storage = nullptr;
}

} // namespace tandry
