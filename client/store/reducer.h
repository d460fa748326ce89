#pragma once

#include "store/message.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tandry {

struct ReducerMessage {
    enum class Role { User, Agent };

    QString id;
    std::optional<QString> realID; // the record id; unset for a placeholder made from agent state
    Role role = Role::Agent;
    double createdAt = 0;
    std::optional<QString> text;
    SharedOptional<ToolCall> tool;
    SharedOptional<CompanionEvent> event;
    std::optional<RawJson> meta;
    std::optional<QList<ImageAttachment>> images;
    std::optional<QList<FileAttachment>> files;
};

struct PermissionRecord {
    QString tool;
    QJsonValue arguments;
    double createdAt = 0;
    std::optional<double> completedAt;
    QString status;
    std::optional<QString> reason;
    std::optional<QString> mode;
    std::optional<QStringList> allowedTools;
    std::optional<QString> decision;
};

// Places sub-agent records under the Task call that started them, holding back records whose parent has
// not arrived yet.
struct TracerState {
    QHash<QString, QString> taskPrompts;    // record id holding a Task call -> its prompt
    QHash<QString, QString> promptToTaskId; // prompt -> record id holding that Task call
    QHash<QString, QString> uuidToSidechainId;
    QHash<QString, std::vector<NormalizedMessage>> orphanMessages; // parent uuid -> records waiting for it
    QSet<QString> orphanIds;
    QSet<QString> processedIds;
};

// A record in the order to reduce it: one of the records given (not copied: a whole session's batch is
// thousands), or one that waited for its parent, kept alive here.
struct TracedMessage {
    const NormalizedMessage* record = nullptr;
    std::shared_ptr<const NormalizedMessage> waited;
    std::optional<QString> sidechainId;
    const NormalizedMessage& message() const { return *record; }
};

inline TracerState createTracer() {
    return TracerState{};
}

std::vector<TracedMessage> traceMessages(TracerState& tracer, const std::vector<NormalizedMessage>& records);

struct TodoSnapshot {
    QJsonArray todos;
    double timestamp = 0;
};

// One session's reducer memory, mutated in place by every call and never reset.
struct ReducerState {
    QHash<QString, ReducerMessage> messages;       // main thread, by local id
    QHash<QString, ReducerMessage> threadMessages; // sub-agent threads, by local id
    QHash<QString, QString> toolIdToMessageId;
    QHash<QString, QString> sidechainToolIdToMessageId;
    QHash<QString, PermissionRecord> permissions;
    QHash<QString, QString> localIds;
    QHash<QString, QString> messageIds;
    QHash<QString, QStringList> sidechains; // sidechain id -> local ids of its thread, in arrival order
    QHash<QString, QStringList> toolMessagesByRealId; // record id -> main-thread tool messages made from it
    TracerState tracer;
    std::optional<TodoSnapshot> latestTodos;
    std::optional<SessionUsage> latestUsage;

    std::function<qint64()> now;          // ms since the epoch; the system clock when unset
    std::function<QString()> makeLocalId; // fresh random base-36 ids when unset
};

struct ReducerResult {
    std::vector<MessagePtr> messages; // changed items, in the order first touched
    std::optional<QJsonArray> todos;
    std::optional<SessionUsage> usage;
    bool hasReadyEvent = false;
};

ReducerState createReducer();

// Folds new or re-delivered records (oldest first) and the session's agent state into the state, returning
// only the items that changed. Never fails on odd input.
ReducerResult reducer(ReducerState& state, const std::vector<NormalizedMessage>& records,
                      const std::optional<QJsonObject>& agentState = std::nullopt);

std::optional<CompanionEvent> parseMessageAsEvent(const NormalizedMessage& record);
inline bool shouldSkipNormalProcessing(const NormalizedMessage& record) {
    return parseMessageAsEvent(record).has_value();
}

} // namespace tandry
