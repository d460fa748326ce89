/*
 * Folds batches of normalized records and the agent's permission state into a lasting
 * ReducerState, and returns just the messages that changed. reducer() works in fixed phases:
 * sorting the records, then permissions, text, tool calls, tool results, sub-agent threads and
 * events. The phases share one Run, which collects the touched ids. A tool call and its permission
 * meet in one message through toolIdToMessageId, whichever comes first. Callers must pass the same
 * state again each time, because duplicate checks and unfinished tools depend on it. convert()
 * builds the outgoing messages at the end.
 */
#include "store/reducer.h"

#include "store/random_text.h"

#include <QDateTime>
#include <QRegularExpression>

namespace tandry {
namespace {

const QString kRunning = QStringLiteral("running");
const QString kCompleted = QStringLiteral("completed");
const QString kError = QStringLiteral("error");
const QString kApproved = QStringLiteral("approved");

std::optional<QString> textOf(const QJsonValue& v) {
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

std::optional<double> numberOf(const QJsonValue& v) {
    return v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
}

// Elements that are not text become empty strings, so the list keeps its length; a value that is
// not an array gives nullopt.
std::optional<QStringList> textListOf(const QJsonValue& v) {
    if (!v.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue& e : v.toArray())
        list << e.toString();
    return list;
}

QJsonObject errorResult(const QString& reason) {
    return QJsonObject{{"error", reason}};
}

ToolPermission pendingPermission(const QString& id) {
    ToolPermission permission;
    permission.id = id;
    permission.status = QStringLiteral("pending");
    return permission;
}

bool isFinished(const ToolCall& tool) {
    return tool.state == kCompleted || tool.state == kError;
}

// The per-call working set: the state plus the changed ids in first-touch order.
class Run {
public:
    Run(ReducerState& state)
        : s(state) {}

    ReducerState& s;
    QStringList changed;
    QSet<QString> changedSet;
    bool ready = false;

    qint64 now() const { return s.now ? s.now() : QDateTime::currentMSecsSinceEpoch(); }

    // Draws until the id is unused in both the main list and the threads. The id is not reserved,
    // so the message should be stored before another id is drawn, and a supplied makeLocalId must
    // eventually give a fresh one.
    QString newLocalId() const {
        for (;;) {
            const QString id = s.makeLocalId ? s.makeLocalId() : randomBase36(12);
            if (!s.messages.contains(id) && !s.threadMessages.contains(id))
                return id;
        }
    }

    void touch(const QString& localId) {
        if (!changedSet.contains(localId)) {
            changedSet.insert(localId);
            changed << localId;
        }
    }

    // The pointer leads into the hash and is good only until the next insert into messages.
    ReducerMessage* mainMessage(const QString& localId) {
        const auto it = s.messages.find(localId);
        return it == s.messages.end() ? nullptr : &it.value();
    }

    // Null has two meanings: the tool id is unknown, or it is mapped to a message without a tool.
    // Callers that must tell them apart also look in toolIdToMessageId.
    ReducerMessage* toolMessage(const QString& toolId) {
        const auto it = s.toolIdToMessageId.constFind(toolId);
        if (it == s.toolIdToMessageId.constEnd())
            return nullptr;
        ReducerMessage* message = mainMessage(it.value());
        return message && message->tool ? message : nullptr;
    }

    // Tool messages are also indexed by record id, which is how a sub-agent thread finds the call
    // that started it. The local id is copied first because the message is moved into the hash.
    ReducerMessage& addMain(ReducerMessage message) {
        const QString id = message.id;
        if (message.realID && message.tool)
            s.toolMessagesByRealId[*message.realID] << id;
        touch(id);
        return s.messages.insert(id, std::move(message)).value();
    }

    // The index entry under a former id is left in place, so a reader of toolMessagesByRealId has
    // to compare realID again, as applySidechainRecord does.
    void setRealId(ReducerMessage& message, const QString& realId) {
        if (message.realID == realId)
            return;
        message.realID = realId;
        if (message.tool)
            s.toolMessagesByRealId[realId] << message.id;
    }

    // Messages made from the same record share its id as realID but get local ids of their own.
    ReducerMessage agentMessage(const NormalizedMessage& record) const {
        ReducerMessage message;
        message.id = newLocalId();
        message.realID = record.id;
        message.role = ReducerMessage::Role::Agent;
        message.createdAt = record.createdAt;
        message.meta = record.meta;
        return message;
    }

    void setUsage(const SessionUsage& usage) { s.latestUsage = usage; }
};

std::optional<CompanionEvent> messageEventText(const NormalizedMessage& record) {
    const CompanionEvent* event = record.event();
    if (event && event->type == QLatin1String("message"))
        return *event;
    return std::nullopt;
}

// Finishes a running tool with a result item, folding in the decision the result reports.
void finishTool(ToolCall& tool, const NormalizedToolResult& result, double at) {
    tool.state = result.isError ? kError : kCompleted;
    tool.result = result.content;
    tool.completedAt = at;
    // A result that reports no decision leaves the permission as it was.
    if (!result.permissions)
        return;
    const ToolResultPermissions& reported = *result.permissions;
    ToolPermission permission = tool.permission.value_or(ToolPermission{});
    permission.id = result.toolUseId;
    permission.status = reported.result == kApproved ? kApproved : QStringLiteral("denied");
    // The date marks a permission as settled by a result; applyCompletedRequests leaves such a
    // permission alone.
    permission.date = reported.date;
    permission.mode = reported.mode;
    permission.allowedTools = reported.allowedTools;
    // A result that names no decision keeps the one already known, and an earlier reason is kept
    // as well.
    if (reported.decision)
        permission.decision = reported.decision;
    tool.permission = permission;
}

// Gives each open request a pending permission. A known tool gets one only if it has none yet. For
// an unknown id, a running placeholder is made from the request, and applyToolCall later fills it
// in when the call arrives. Requests that are also completed are left to applyCompletedRequests.
void applyPendingRequests(Run& run, const QJsonObject& agentState) {
    const QJsonObject requests = agentState.value("requests").toObject();
    const QJsonObject completed = agentState.value("completedRequests").toObject();
    for (auto it = requests.begin(); it != requests.end(); ++it) {
        const QString id = it.key();
        if (completed.contains(id))
            continue;
        const QJsonObject request = it.value().toObject();
        const double createdAt = numberOf(request.value("createdAt")).value_or(double(run.now()));
        if (ReducerMessage* existing = run.toolMessage(id)) {
            if (!existing->tool->permission) {
                existing->tool->permission = pendingPermission(id);
                run.touch(existing->id);
            }
        } else if (!run.s.toolIdToMessageId.contains(id)) {
            ReducerMessage placeholder;
            placeholder.id = run.newLocalId();
            placeholder.createdAt = createdAt;
            ToolCall tool;
            tool.name = request.value("tool").toString();
            tool.state = kRunning;
            tool.input = request.value("arguments");
            tool.createdAt = createdAt;
            tool.permission = pendingPermission(id);
            placeholder.tool = tool;
            // Mapped before addMain, which moves the placeholder away together with its id.
            run.s.toolIdToMessageId.insert(id, placeholder.id);
            run.addMain(std::move(placeholder));
        }
        PermissionRecord record;
        record.tool = request.value("tool").toString();
        record.arguments = request.value("arguments");
        record.createdAt = createdAt;
        record.status = QStringLiteral("pending");
        run.s.permissions.insert(id, record);
    }
}

// A request without a status gets an empty one, which counts as a refusal further on because the
// code tests only for "approved".
PermissionRecord completedRecord(const QJsonObject& d, double now) {
    PermissionRecord record;
    record.tool = d.value("tool").toString();
    record.arguments = d.value("arguments");
    record.createdAt = numberOf(d.value("createdAt")).value_or(now);
    record.completedAt = numberOf(d.value("completedAt"));
    record.status = d.value("status").toString();
    record.reason = textOf(d.value("reason"));
    record.mode = textOf(d.value("mode"));
    record.allowedTools = textListOf(d.value("allowedTools"));
    record.decision = textOf(d.value("decision"));
    return record;
}

// The last field, the date, stays empty: only a tool result supplies it.
ToolPermission permissionFrom(const QString& id, const PermissionRecord& d) {
    return ToolPermission{id, d.status, d.reason, d.mode, d.allowedTools, d.decision, std::nullopt};
}

// Applies decided requests in one of three ways: update the tool message if there is one, leave
// the record for a call that comes in this batch, or make a finished placeholder. The early exits
// matter because agent state can repeat the same requests on later calls, and touching a message
// without need would send it out again.
void applyCompletedRequests(Run& run, const QJsonObject& agentState, const QSet<QString>& batchToolIds) {
    const QJsonObject requests = agentState.value("requests").toObject();
    const QJsonObject completed = agentState.value("completedRequests").toObject();
    const double now = double(run.now());
    for (auto it = completed.begin(); it != completed.end(); ++it) {
        const QString id = it.key();
        const PermissionRecord d = completedRecord(it.value().toObject(), now);
        if (ReducerMessage* message = run.toolMessage(id)) {
            ToolCall& tool = *message->tool;
            const auto& current = tool.permission;
            // Once an approved call has started, the stored decision has done its work and is not
            // applied again.
            if (tool.startedAt && current && current->status == kApproved)
                continue;
            if (current && current->date)
                continue;
            // Nothing new since the last pass, so the message is not reported as changed.
            if (current && current->status == d.status && current->reason == d.reason &&
                current->mode == d.mode && current->allowedTools == d.allowedTools &&
                current->decision == d.decision)
                continue;
            if (current) {
                ToolPermission updated = *current;
                updated.status = d.status;
                updated.mode = d.mode;
                updated.allowedTools = d.allowedTools;
                updated.decision = d.decision;
                // A missing reason does not wipe the earlier one, unlike mode, allowed tools and
                // decision, which are overwritten even with nothing.
                if (d.reason)
                    updated.reason = d.reason;
                tool.permission = updated;
            } else {
                tool.permission = permissionFrom(id, d);
            }
            // A refusal ends a call that is still running, since no result need follow. A finished
            // tool keeps its state, and an existing result is not replaced by the reason. An
            // approval changes only the permission here.
            if (d.status != kApproved && !isFinished(tool)) {
                tool.state = kError;
                tool.completedAt = d.completedAt.value_or(now);
                if (tool.result.isUndefined() && d.reason)
                    tool.result = errorResult(*d.reason);
            }
            run.s.permissions.insert(id, d);
            run.touch(message->id);
            continue;
        }
        if (run.s.toolIdToMessageId.contains(id))
            continue; // mapped to something that is not a tool: nothing to attach to
        if (batchToolIds.contains(id)) {
            run.s.permissions.insert(id, d); // the call itself arrives in this batch and takes it up
            continue;
        }
        // An id listed as both open and completed gets no placeholder from either function. A
        // later pass can pick it up when its call arrives or when it is no longer among the open
        // requests.
        if (requests.contains(id))
            continue;
        ReducerMessage placeholder;
        placeholder.id = run.newLocalId();
        placeholder.createdAt = d.createdAt;
        ToolCall tool;
        tool.name = d.tool;
        tool.input = d.arguments;
        const bool approved = d.status == kApproved;
        // An approved request without a call is shown as completed with the result "Approved".
        // That is provisional: when the call arrives, applyToolCall sets it back to running and
        // clears the result. A refused one is final and shows its reason, if it has one, as the
        // error.
        tool.state = approved ? kCompleted : kError;
        tool.createdAt = d.createdAt;
        tool.completedAt = d.completedAt.value_or(now);
        if (approved)
            tool.result = QStringLiteral("Approved");
        else if (d.reason)
            tool.result = errorResult(*d.reason);
        tool.permission = permissionFrom(id, d);
        placeholder.tool = tool;
        run.s.toolIdToMessageId.insert(id, placeholder.id);
        run.s.permissions.insert(id, d);
        run.addMain(std::move(placeholder));
    }
}

// Keeps the newest usage by record time; an equal time does not replace it. The context size
// counts input with both cache figures but not output: 50 input, 100 cache creation and 2000 cache
// read give 2150.
void applyUsage(Run& run, const NormalizedMessage& record, const RawJson& rawUsage) {
    if (run.s.latestUsage && !(record.createdAt > run.s.latestUsage->timestamp))
        return;
    const QJsonObject usage = rawUsage.toObject();
    SessionUsage next;
    next.inputTokens = usage.value("input_tokens").toDouble();
    next.outputTokens = usage.value("output_tokens").toDouble();
    next.cacheCreation = usage.value("cache_creation_input_tokens").toDouble();
    next.cacheRead = usage.value("cache_read_input_tokens").toDouble();
    next.contextSize = next.cacheCreation + next.cacheRead + next.inputTokens;
    next.timestamp = record.createdAt;
    run.setUsage(next);
}

void applyToolCall(Run& run, const NormalizedMessage& record, const NormalizedToolCall& call) {
    ReducerMessage* message = nullptr;
    const auto mapped = run.s.toolIdToMessageId.constFind(call.id);
    // Asks mainMessage rather than toolMessage, so that an id mapped to a message without a tool
    // is seen as taken and left alone, instead of getting a second message.
    if (mapped != run.s.toolIdToMessageId.constEnd())
        message = run.mainMessage(mapped.value());
    if (message && message->tool) {
        // A placeholder has no record id until now. Without it, convert could not find the
        // sub-agent thread that belongs to this call. Name and input stay as the permission
        // request gave them.
        run.setRealId(*message, record.id);
        ToolCall& tool = *message->tool;
        tool.description = call.description;
        tool.startedAt = record.createdAt;
        // Reopens a placeholder that was closed on approval alone, so that applyToolResult, which
        // accepts only running tools, can store the real result.
        if (tool.permission && tool.permission->status == kApproved && tool.state == kCompleted) {
            tool.state = kRunning;
            tool.completedAt.reset();
            tool.result = QJsonValue::Undefined;
        }
        run.touch(message->id);
    } else if (!message) {
        ReducerMessage created = run.agentMessage(record);
        ToolCall tool;
        tool.name = call.name;
        tool.state = kRunning;
        tool.startedAt = record.createdAt;
        tool.description = call.description;
        // A record without a message was left by applyCompletedRequests for this call. Its
        // arguments and creation time take precedence over those of the call, and a refusal makes
        // the new message an error from the start, so a result that follows is ignored.
        const auto permission = run.s.permissions.constFind(call.id);
        if (permission != run.s.permissions.constEnd()) {
            const PermissionRecord& p = permission.value();
            tool.input = p.arguments;
            tool.createdAt = p.createdAt;
            tool.permission = permissionFrom(call.id, p);
            if (p.status != kApproved) {
                tool.state = kError;
                tool.completedAt = p.completedAt.value_or(record.createdAt);
                if (p.reason)
                    tool.result = errorResult(*p.reason);
            }
        } else {
            tool.input = call.input;
            tool.createdAt = record.createdAt;
        }
        created.tool = tool;
        run.s.toolIdToMessageId.insert(call.id, created.id);
        message = &run.addMain(std::move(created));
    } else {
        return;
    }
    const ToolCall& tool = *message->tool;
    // Only a running call counts, so a refused one does not replace the to-do list. The later
    // creation time wins: after a list from 200, one from 150 is ignored even if it is processed
    // later.
    if (tool.name == QLatin1String("TodoWrite") && tool.state == kRunning && tool.input.isObject()) {
        const QJsonValue todos = tool.input.value(QLatin1String("todos"));
        if (!todos.isUndefined() && (!run.s.latestTodos || tool.createdAt > run.s.latestTodos->timestamp))
            run.s.latestTodos = TodoSnapshot{todos.toArray(), tool.createdAt};
    }
}

// The first result wins: a tool that is finished or refused is no longer running and ignores
// further ones. A result with no known call is dropped, not kept for later.
void applyToolResult(Run& run, const NormalizedMessage& record, const NormalizedToolResult& result) {
    ReducerMessage* message = run.toolMessage(result.toolUseId);
    if (!message || message->tool->state != kRunning)
        return;
    finishTool(*message->tool, result, record.createdAt);
    run.touch(message->id);
}

void applySidechainRecord(Run& run, const NormalizedMessage& record, const QString& sidechainId) {
    const AgentContent* agent = record.agent();
    if (!agent)
        return;
    // Creates the thread on first use. The thread may exist before the call that owns it; convert
    // joins the two by record id whenever it builds that call.
    QStringList& thread = run.s.sidechains[sidechainId];
    const auto append = [&](ReducerMessage message) {
        thread << message.id;
        run.s.threadMessages.insert(message.id, std::move(message));
    };
    // A record that opens with a sidechain item starts the thread. Its prompt is stored as a user
    // message, and further items in the record are not read.
    if (!agent->items.empty() && std::holds_alternative<NormalizedSidechain>(agent->items.front())) {
        ReducerMessage prompt = run.agentMessage(record);
        prompt.role = ReducerMessage::Role::User;
        prompt.text = std::get<NormalizedSidechain>(agent->items.front()).prompt;
        append(std::move(prompt));
    } else {
        for (const NormalizedAgentItem& item : agent->items) {
            if (const auto* text = std::get_if<NormalizedText>(&item)) {
                ReducerMessage message = run.agentMessage(record);
                message.text = text->text;
                append(std::move(message));
            } else if (const auto* call = std::get_if<NormalizedToolCall>(&item)) {
                ReducerMessage message = run.agentMessage(record);
                ToolCall tool;
                tool.name = call->name;
                tool.state = kRunning;
                tool.input = call->input;
                tool.createdAt = record.createdAt;
                tool.description = call->description;
                // A permission request carries no thread, so a sub-agent's tool may already have a
                // placeholder in the main list. The thread's copy takes over its permission, and
                // an unfinished placeholder is marked as started so that both show the same call.
                if (ReducerMessage* main = run.toolMessage(call->id); main && main->tool->permission) {
                    tool.permission = main->tool->permission;
                    if (!isFinished(*main->tool)) {
                        main->tool->state = kRunning;
                        main->tool->startedAt = record.createdAt;
                        main->tool->description = call->description;
                        run.touch(main->id);
                    }
                }
                message.tool = tool;
                // Main and thread calls have separate id maps, because one tool id can stand for a
                // message in each. The entry is made before append moves the message.
                run.s.sidechainToolIdToMessageId.insert(call->id, message.id);
                append(std::move(message));
            } else if (const auto* result = std::get_if<NormalizedToolResult>(&item)) {
                // The result goes to the thread's copy and then, through applyToolResult, to a
                // main-list message with the same tool id. Each takes it only while running.
                const auto local = run.s.sidechainToolIdToMessageId.constFind(result->toolUseId);
                if (local != run.s.sidechainToolIdToMessageId.constEnd()) {
                    auto threadMessage = run.s.threadMessages.find(local.value());
                    if (threadMessage != run.s.threadMessages.end() && threadMessage->tool &&
                        threadMessage->tool->state == kRunning)
                        finishTool(*threadMessage->tool, *result, record.createdAt);
                }
                applyToolResult(run, record, *result);
            }
        }
    }
    // Thread messages are not sent out by themselves; they travel as children of the call that
    // started them. Touching that call makes reducer() convert it again with the new children. The
    // realID test skips index entries left over from an earlier id.
    for (const QString& localId : run.s.toolMessagesByRealId.value(sidechainId)) {
        if (const ReducerMessage* task = run.mainMessage(localId);
            task && task->tool && task->realID == sidechainId) {
            run.touch(localId);
            break;
        }
    }
}

MessagePtr convert(const ReducerState& state, const ReducerMessage& message, int depth);

// A top-level message starts at depth 0 and each nested thread adds one, so threads at depths 0 to
// 16 are built and one at 17 comes back empty.
QList<MessagePtr> convertThread(const ReducerState& state, const QString& sidechainId, int depth) {
    QList<MessagePtr> children;
    if (depth > 16) // threads nest only a few levels; a deeper chain means ids that loop
        return children;
    for (const QString& localId : state.sidechains.value(sidechainId)) {
        const auto it = state.threadMessages.constFind(localId);
        if (it == state.threadMessages.constEnd())
            continue;
        if (MessagePtr child = convert(state, it.value(), depth + 1))
            children << child;
    }
    return children;
}

// Builds a fresh Message, so one handed out earlier does not change when the state does. Text is
// tested before tool and event, and a message with none of them for its role gives null, which the
// callers skip. The outgoing id is the local one, not the record's.
MessagePtr convert(const ReducerState& state, const ReducerMessage& m, int depth) {
    auto out = std::make_shared<Message>();
    out->id = m.id;
    out->createdAt = m.createdAt;
    out->meta = m.meta;
    if (m.role == ReducerMessage::Role::User && m.text) {
        out->kind = Message::Kind::UserText;
        out->text = *m.text;
        if (m.meta && m.meta->mayHaveKey(QLatin1String("displayText"))) {
            if (const auto display = textOf(m.meta->value(QLatin1String("displayText"))))
                out->displayText = display;
        }
        if (m.images && !m.images->isEmpty())
            out->images = m.images;
        if (m.files && !m.files->isEmpty())
            out->files = m.files;
    } else if (m.role == ReducerMessage::Role::Agent && m.text) {
        out->kind = Message::Kind::AgentText;
        out->text = *m.text;
    } else if (m.role == ReducerMessage::Role::Agent && m.tool) {
        out->kind = Message::Kind::ToolCall;
        out->tool = m.tool;
        // Children are looked up by record id, so a placeholder whose call has not arrived has
        // none.
        if (m.realID)
            out->children = convertThread(state, *m.realID, depth);
    } else if (m.role == ReducerMessage::Role::Agent && m.event) {
        out->kind = Message::Kind::AgentEvent;
        out->event = m.event;
    } else {
        return nullptr;
    }
    return out;
}

// Matches only if it covers the whole text. The digits after the bar are captured and become
// endsAt: "...reached|1700000000" gives 1700000000.
const QRegularExpression& limitPattern() {
    // Anchored at the very end: "$" alone would also accept a trailing line break.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("Claude AI usage limit reached\\|(\\d+)")));
    return pattern;
}

} // namespace

// The first item that matches decides, and reducer() then shows the entire record as that one
// event, without its other items. A title call whose title is not text is no match and stays an
// ordinary tool call.
std::optional<CompanionEvent> parseMessageAsEvent(const NormalizedMessage& record) {
    const AgentContent* agent = record.agent();
    if (record.isSidechain || !agent)
        return std::nullopt;
    for (const NormalizedAgentItem& item : agent->items) {
        if (const auto* text = std::get_if<NormalizedText>(&item)) {
            const auto match = limitPattern().match(text->text);
            if (match.hasMatch()) {
                CompanionEvent event;
                event.type = QStringLiteral("limit-reached");
                event.endsAt = match.captured(1).toDouble();
                return event;
            }
        } else if (const auto* call = std::get_if<NormalizedToolCall>(&item);
                   call && call->name == QLatin1String("mcp__tandry__change_title")) {
            const QJsonValue title = call->input.value(QLatin1String("title"));
            if (title.isString()) {
                CompanionEvent event;
                event.type = QStringLiteral("message");
                event.message = QStringLiteral("Title changed to \"%1\"").arg(title.toString());
                return event;
            }
        }
    }
    return std::nullopt;
}

ReducerState createReducer() {
    return ReducerState{};
}

// Works in place on `state`; records handled in earlier calls are recognised by their ids and
// skipped, so overlapping batches can be passed. Without agentState the permission phases are left
// out and stored permissions stay as they are.
ReducerResult reducer(ReducerState& state, const std::vector<NormalizedMessage>& records,
                      const std::optional<QJsonObject>& agentState) {
    Run run(state);
    // A whole session's batch makes about an item per record: room for them at once rather than a rehash of
    // every id at each doubling.
    const qsizetype batch = qsizetype(records.size());
    state.messages.reserve(state.messages.size() + batch);
    state.messageIds.reserve(state.messageIds.size() + batch);
    run.changedSet.reserve(batch);
    run.changed.reserve(batch);

    // 1-2. Place sub-agent records; keep the main-thread records that are new, turning special ones into
    // events.
    std::vector<TracedMessage> traced = traceMessages(state.tracer, records);
    // These lists hold pointers, so `traced` and `records` must not be resized while the later
    // phases use them.
    std::vector<const NormalizedMessage*> main;
    std::vector<const TracedMessage*> sidechain;
    std::vector<std::pair<const NormalizedMessage*, CompanionEvent>> parsedEvents;
    for (const TracedMessage& t : traced) {
        if (t.sidechainId) {
            sidechain.push_back(&t);
            continue;
        }
        const NormalizedMessage& r = t.message();
        // A user record whose localId is already known is the same message again, even when its
        // record id differs.
        if (const UserContent* user = r.user(); user && r.localId && state.localIds.contains(*r.localId))
            continue;
        if (state.messageIds.contains(r.id))
            continue;
        if (const CompanionEvent* event = r.event()) {
            // Sets a flag and makes no message. Its id is remembered, so the same record in a
            // later batch does not report ready again.
            if (event->type == QLatin1String("ready")) {
                state.messageIds.insert(r.id, r.id);
                run.ready = true;
                continue;
            }
        }
        if (const auto event = messageEventText(r)) {
            // Both cases zero the usage at the record's time before applyUsage runs. If the reset
            // came at 500, a usage from 400 in the same batch is then older and cannot bring the
            // former size back. Only a context reset also empties the to-do list; the event itself
            // is still shown in either case.
            if (event->message == QLatin1String("Context was reset")) {
                state.latestTodos = TodoSnapshot{QJsonArray{}, r.createdAt};
                run.setUsage(SessionUsage{0, 0, 0, 0, 0, r.createdAt});
            } else if (event->message == QLatin1String("Compaction completed")) {
                run.setUsage(SessionUsage{0, 0, 0, 0, 0, r.createdAt});
            }
        }
        if (auto event = parseMessageAsEvent(r)) {
            state.messageIds.insert(r.id, r.id);
            parsedEvents.emplace_back(&r, *event);
            continue;
        }
        main.push_back(&r);
    }

    // 3. Events recognised in agent text.
    for (const auto& [record, event] : parsedEvents) {
        ReducerMessage message = run.agentMessage(*record);
        message.event = event;
        run.addMain(std::move(message));
    }

    // 4. Tool calls that arrive in this batch.
    QSet<QString> batchToolIds;
    // Collected before the permissions are applied, so that a decided request whose call is in
    // this batch gets no placeholder and the call creates the message itself.
    for (const NormalizedMessage* r : main) {
        if (const AgentContent* agent = r->agent()) {
            for (const NormalizedAgentItem& item : agent->items) {
                if (const auto* call = std::get_if<NormalizedToolCall>(&item))
                    batchToolIds.insert(call->id);
            }
        }
    }

    state.toolIdToMessageId.reserve(state.toolIdToMessageId.size() + batchToolIds.size());
    state.toolMessagesByRealId.reserve(state.toolMessagesByRealId.size() + batchToolIds.size());

    // 5-6. Permissions from agent state.
    if (agentState) {
        if (agentState->value("requests").isObject())
            applyPendingRequests(run, *agentState);
        if (agentState->value("completedRequests").isObject())
            applyCompletedRequests(run, *agentState, batchToolIds);
    }

    // 7. User and agent text.
    std::vector<const NormalizedMessage*> events;
    std::vector<const NormalizedMessage*> agents;
    for (const NormalizedMessage* r : main) {
        if (const UserContent* user = r->user()) {
            // Tested again because the first pass does not note these ids: two copies within one
            // batch both get this far, and the second stops here.
            if ((r->localId && state.localIds.contains(*r->localId)) || state.messageIds.contains(r->id))
                continue;
            ReducerMessage message;
            message.id = run.newLocalId();
            message.realID = r->id;
            message.role = ReducerMessage::Role::User;
            message.createdAt = r->createdAt;
            message.text = user->text;
            message.images = user->images;
            message.files = user->files;
            message.meta = r->meta;
            if (r->localId)
                state.localIds.insert(*r->localId, message.id);
            state.messageIds.insert(r->id, message.id);
            run.addMain(std::move(message));
        } else if (const AgentContent* agent = r->agent()) {
            agents.push_back(r);
            if (state.messageIds.contains(r->id))
                continue;
            state.messageIds.insert(r->id, r->id);
            if (agent->usage)
                applyUsage(run, *r, *agent->usage);
            // Each text item becomes its own message. A record with two texts and a tool call ends
            // as three messages, the call being added in the next phase.
            for (const NormalizedAgentItem& item : agent->items) {
                if (const auto* text = std::get_if<NormalizedText>(&item)) {
                    ReducerMessage message = run.agentMessage(*r);
                    message.text = text->text;
                    run.addMain(std::move(message));
                }
            }
        } else if (r->event()) {
            state.messageIds.insert(r->id, r->id);
            events.push_back(r);
        }
    }

    // 8-9. Tool calls, then their results.
    for (const NormalizedMessage* r : agents) {
        for (const NormalizedAgentItem& item : r->agent()->items) {
            if (const auto* call = std::get_if<NormalizedToolCall>(&item))
                applyToolCall(run, *r, *call);
        }
    }
    for (const NormalizedMessage* r : agents) {
        for (const NormalizedAgentItem& item : r->agent()->items) {
            if (const auto* result = std::get_if<NormalizedToolResult>(&item))
                applyToolResult(run, *r, *result);
        }
    }

    // 10. Sub-agent threads.
    for (const TracedMessage* t : sidechain) {
        if (state.messageIds.contains(t->message().id))
            continue;
        state.messageIds.insert(t->message().id, t->message().id);
        applySidechainRecord(run, t->message(), *t->sidechainId);
    }

    // 11. Companion events.
    for (const NormalizedMessage* r : events) {
        ReducerMessage message = run.agentMessage(*r);
        message.event = *r->event();
        run.addMain(std::move(message));
    }

    // 12. Only what changed.
    ReducerResult result;
    result.messages.reserve(run.changed.size());
    // Conversion waits until the phases are done, so a tool touched by its permission, call and
    // result goes out once, in its final state and at the place of its first touch.
    for (const QString& localId : run.changed) {
        const auto it = state.messages.constFind(localId);
        if (it == state.messages.constEnd())
            continue;
        if (MessagePtr message = convert(state, it.value(), 0))
            result.messages.push_back(std::move(message));
    }
    // To-dos and usage are the latest known values, returned even when this batch did not change
    // them.
    if (state.latestTodos)
        result.todos = state.latestTodos->todos;
    result.usage = state.latestUsage;
    result.hasReadyEvent = run.ready;
    return result;
}

} // namespace tandry
