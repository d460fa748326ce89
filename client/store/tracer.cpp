/*
 * Sorts incoming records into sidechain threads, each named by the id of a record that made a Task
 * call. A thread's root record is matched by its prompt text, and later ones by the uuid of their
 * parent. Both lookups live in the TracerState passed in, so a thread can continue over several
 * calls. A record whose parent is still unknown is copied into a waiting queue and comes out right
 * after that parent, possibly in a later call.
 */
#include "store/reducer.h"

namespace tandry {
namespace {

// Files the record's id under the exact prompt text, which rootSidechainId looks up later. The
// Task record therefore has to be traced before the first record of the sidechain it starts.
void rememberTaskCalls(TracerState& tracer, const NormalizedMessage& record) {
    const AgentContent* agent = record.agent();
    if (!agent)
        return;
    for (const NormalizedAgentItem& item : agent->items) {
        const auto* call = std::get_if<NormalizedToolCall>(&item);
        if (!call || call->name != QLatin1String("Task") || !call->input.isObject())
            continue;
        const QJsonValue prompt = call->input.toObject().value("prompt");
        if (!prompt.isString())
            continue;
        tracer.taskPrompts.insert(record.id, prompt.toString());
        tracer.promptToTaskId.insert(prompt.toString(), record.id);
    }
}

std::optional<QString> rootSidechainId(const TracerState& tracer, const NormalizedMessage& record) {
    const AgentContent* agent = record.agent();
    if (!agent)
        return std::nullopt;
    for (const NormalizedAgentItem& item : agent->items) {
        if (const auto* sidechain = std::get_if<NormalizedSidechain>(&item)) {
            const auto it = tracer.promptToTaskId.constFind(sidechain->prompt);
            if (it != tracer.promptToTaskId.constEnd())
                return it.value();
        }
    }
    return std::nullopt;
}

// An empty uuid counts as none; otherwise unrelated records without one would meet under the same
// key in the uuid maps.
std::optional<QString> nonEmpty(const std::optional<QString>& text) {
    return text && !text->isEmpty() ? text : std::nullopt;
}

std::optional<QString> firstItemUuid(const NormalizedMessage& record) {
    const AgentContent* agent = record.agent();
    if (!agent || agent->items.empty())
        return std::nullopt;
    return nonEmpty(itemUuid(agent->items.front()));
}

// Places `record` in thread `sidechainId`, then every record that waited for it, depth first. Iterative, so
// that a long chain of late records cannot exhaust the stack.
void place(TracerState& tracer, const NormalizedMessage& record, const QString& sidechainId,
           const std::optional<QString>& uuid, std::vector<TracedMessage>& out) {
    struct Pending {
        std::vector<NormalizedMessage> queue;
        size_t next = 0;
    };
    const auto accept = [&](const NormalizedMessage& message, std::shared_ptr<const NormalizedMessage> waited,
                            const std::optional<QString>& messageUuid, std::vector<Pending>& stack) {
        tracer.processedIds.insert(message.id);
        tracer.orphanIds.remove(message.id);
        // A record of the caller's batch is only pointed to, so the batch must outlive the result.
        // A record that waited is owned by `waited`, which travels with it.
        out.push_back({&message, std::move(waited), sidechainId});
        if (!messageUuid)
            return;
        tracer.uuidToSidechainId.insert(*messageUuid, sidechainId);
        // Taking the queue out of the map releases its records just once.
        auto waiting = tracer.orphanMessages.take(*messageUuid);
        if (!waiting.empty())
            stack.push_back({std::move(waiting), 0});
    };
    std::vector<Pending> stack;
    accept(record, nullptr, uuid, stack);
    while (!stack.empty()) {
        Pending& top = stack.back();
        if (top.next == top.queue.size()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before accept runs, because accept may push onto the stack and leave
        // `top` dangling. With B and C waiting for A, and D waiting for B, the output is A, B, D,
        // C.
        auto waited = std::make_shared<const NormalizedMessage>(std::move(top.queue[top.next++]));
        const NormalizedMessage& message = *waited;
        accept(message, std::move(waited), firstItemUuid(message), stack);
    }
}

} // namespace

std::vector<TracedMessage> traceMessages(TracerState& tracer, const std::vector<NormalizedMessage>& records) {
    std::vector<TracedMessage> out;
    out.reserve(records.size());
    // A whole session's batch: room for its ids at once rather than a rehash of all of them at each doubling.
    tracer.processedIds.reserve(tracer.processedIds.size() + qsizetype(records.size()));
    for (const NormalizedMessage& record : records) {
        if (tracer.processedIds.contains(record.id))
            continue;
        // Runs before the sidechain test, so a Task call made inside a sidechain can start a
        // thread too.
        rememberTaskCalls(tracer, record);
        if (!record.isSidechain) {
            tracer.processedIds.insert(record.id);
            out.push_back({&record, nullptr, std::nullopt});
            continue;
        }
        std::optional<QString> uuid;
        std::optional<QString> parentUuid;
        if (const AgentContent* agent = record.agent(); agent && !agent->items.empty()) {
            uuid = nonEmpty(itemUuid(agent->items.front()));
            parentUuid = nonEmpty(itemParentUuid(agent->items.front()));
        }
        if (const auto root = rootSidechainId(tracer, record)) {
            place(tracer, record, *root, uuid, out);
        } else if (parentUuid) {
            const auto it = tracer.uuidToSidechainId.constFind(*parentUuid);
            if (it != tracer.uuidToSidechainId.constEnd()) {
                place(tracer, record, it.value(), uuid, out);
            } else if (!tracer.orphanIds.contains(record.id)) {
                // Not marked as processed, so that the record can still be placed later; orphanIds
                // stops a repeat from being queued twice.
                tracer.orphanIds.insert(record.id);
                tracer.orphanMessages[*parentUuid].push_back(record);
            }
        } else {
            // With no prompt match and no parent to wait for, the record passes on without a
            // thread.
            tracer.processedIds.insert(record.id);
            out.push_back({&record, nullptr, std::nullopt});
        }
    }
    return out;
}

} // namespace tandry
