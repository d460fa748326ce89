/*
 * Takes user messages to the agents of a thread and posts what they answer. send() stores the
 * message and queues it; runLoop() joins whatever has gathered for a thread into one batch and
 * starts the next batch when the current one is done. A batch goes to one agent in a direct
 * thread, or through rounds in a channel: the agents of a round are asked in parallel, their
 * replies posted together, and the agents those replies mention form the next round. Each request
 * passes through attempt(), which retries network failures. Callbacks check alive_ before they
 * touch the object.
 */
#include "rooms/dispatch.h"

#include "rooms/audit_log.h"
#include "rooms/mentions.h"
#include "rooms/rooms_ids.h"
#include "rooms/rooms_storage.h"

#include <QJsonArray>

namespace tandry::rooms {

namespace {

// The most replies one batch may bring into a channel before it pauses.
constexpr int kReplyCap = 8;
// Agents asked because of the user's message have hop 0. In a chain of mentions A, B, C, D the
// last has hop 3: it still answers, but its own mentions are not followed.
constexpr int kMaxHops = 3;

// A reply keeps the server's reply id, so that the copy another device recovers from the reply inbox is
// recognised as the same message.
QJsonObject withReplyId(QJsonObject message, const QString& replyId) {
    if (!replyId.isEmpty())
        message.insert("replyId", replyId);
    return message;
}
constexpr int kTranscriptLength = 24;

// The reply inbox showed this reply while its answer was still on the way here: it is not shown (nor its
// markers applied) again.
bool shownAlready(const RoomsStorage& storage, const QString& replyId) {
    // A reply without an id never counts as shown, so it is posted.
    return !replyId.isEmpty() && storage.isReplyRendered(replyId);
}

} // namespace

bool isRetryableError(const QString& message) {
    const QString lower = message.toLower();
    // These are tested first because a text can match both lists: "connection timed out" contains
    // "connection", yet must not be retried. An error that matches neither list is final.
    for (const char* never : {"timeout", "timed out", "aborted", "abort"})
        if (lower.contains(QLatin1String(never)))
            return false;
    for (const char* network : {"network request failed", "failed to fetch", "fetch failed", "load failed",
                                "connection", "socket", "econn", "network error"})
        if (lower.contains(QLatin1String(network)))
            return true;
    return false;
}

const QList<int>& retryWaits() {
    // Eight waits allow nine attempts, with 43 seconds of waiting in total.
    static const QList<int> waits{1000, 2000, 3000, 5000, 8000, 8000, 8000, 8000};
    return waits;
}

// What one dispatch works from: the batch and its own copy of the thread, extended with every post.
struct RoomsDispatch::Batch {
    QString threadId;
    QString text;
    QList<ImageAttachment> images;
    QList<FileAttachment> files;
    // Set only when the message replied to is found in the batch's copy of the thread.
    std::optional<QJsonObject> repliedTo;
    // The replied-to message if the user wrote it, otherwise the newest user message; passed to
    // buildAgentReply with each reply.
    QString reactTargetId;
    // Channel transcripts are built from this copy, so messages the user sends while the batch is
    // running stay out of it and wait for the next one.
    QList<QJsonObject> messages;
    QString userName;
};

// The state of one batch in a channel, shared by the callbacks of its requests. `round`, `results`
// and `pending` are set anew for each round; the rest lasts for the whole run.
struct RoomsDispatch::ChannelRun {
    std::shared_ptr<Batch> batch;
    QJsonObject channel;
    QStringList members;
    bool userMentioned = false;
    struct Job {
        QJsonObject agent;
        int hops = 0;
        // The agent whose reply mentioned this one; empty at hop 0.
        QString parentName;
    };
    QList<Job> queue;
    // Ids are never taken out, so an agent is asked at most once per batch and two agents that
    // mention each other cannot go on forever.
    QSet<QString> queued;
    // Replies received so far, measured against kReplyCap; error lines do not count.
    int count = 0;
    QList<Job> round;
    // Holds the answers at the same index as their job in `round`.
    QList<AgentResponse> results;
    int pending = 0;
};

RoomsDispatch::RoomsDispatch(RoomsStorage& storage, AgentSend send, Wait wait)
    : storage_(storage)
    , send_(std::move(send))
    , wait_(std::move(wait)) {
}

// The callbacks of requests and waits hold a weak pointer to alive_ and return when it is false or
// gone, so a late answer does not reach the destroyed object.
RoomsDispatch::~RoomsDispatch() {
    *alive_ = false;
    // The requests still out never answer here now: their agents stop showing as working.
    const QSet<std::pair<QString, QString>> marks = std::exchange(busy_, {});
    for (const auto& [threadId, agentId] : marks)
        storage_.setAgentThinking(threadId, agentId, false);
}

// busy_ mirrors the marks set in storage, so that the destructor knows which ones to take back.
void RoomsDispatch::setBusy(const QString& threadId, const QString& agentId, bool busy) {
    if (busy)
        busy_.insert({threadId, agentId});
    else
        busy_.remove({threadId, agentId});
    storage_.setAgentThinking(threadId, agentId, busy);
}

void RoomsDispatch::post(const QString& threadId, const QString& machineId, const QJsonObject& message) {
    storage_.appendMessagesToThread(threadId, machineId, {message}, QStringLiteral("tui"));
}

// The line carries the agent's name and no "system" mark, so a transcript shows it as said by that
// agent.
QJsonObject RoomsDispatch::errorLine(const QJsonObject& agent, const QString& error) const {
    return QJsonObject{{"id", newErrorLineId(storage_.clock(), agent.value("id").toString())},
                       {"role", "assistant"},
                       {"content", "⚠️ " + agent.value("name").toString() + " couldn't reply: " +
                                       (error.isEmpty() ? QStringLiteral("error") : error)},
                       {"authorName", agent.value("name")},
                       {"authorColor", agent.value("color")}};
}

// ---- sending ----

void RoomsDispatch::send(const QString& threadId, const QString& text, const QList<ImageAttachment>& images,
                         const QString& replyToId, const QList<FileAttachment>& files) {
    if (threadId.isEmpty() || (text.isEmpty() && images.isEmpty() && files.isEmpty()))
        return;
    // A thread belongs to an agent or to a channel; for any other thread nothing is posted.
    std::optional<QJsonObject> directAgent, channel;
    for (const QJsonObject& agent : storage_.agents())
        if (agent.value("threadId").toString() == threadId)
            directAgent = agent;
    for (const QJsonObject& candidate : storage_.channels())
        if (candidate.value("threadId").toString() == threadId)
            channel = candidate;
    if (!directAgent && !channel)
        return;
    if (channel) {
        // A channel whose agents were all deleted has nobody to answer: nothing is posted or sent.
        bool anyMember = false;
        for (const QJsonValue& id : channel->value("agentIds").toArray())
            anyMember = anyMember || storage_.agent(id.toString()).has_value();
        if (!anyMember)
            return;
    }

    // A placeholder for display only. The queue below gets the text as typed, so an empty one
    // stays empty and directDispatch can choose its own prompt.
    QString content = text;
    if (content.isEmpty() && !images.isEmpty()) {
        content = QStringLiteral("📷 (image)");
    } else if (content.isEmpty()) {
        QStringList lines;
        for (const FileAttachment& file : files)
            lines.append("📎 " + file.name);
        content = lines.join(u'\n');
    }
    QJsonArray uris;
    for (const ImageAttachment& image : images)
        uris.append(image.localUri);
    QJsonObject message{{"id", newUserMessageId(storage_.clock())},
                        {"role", "user"},
                        {"content", content},
                        {"imageUris", uris}};
    // For a reply to m2, which itself belongs to root m1, parentId is m2 and rootId is m1; a
    // target without a root is the root itself. When the target is not in the thread, the message
    // is posted without these links.
    if (!replyToId.isEmpty()) {
        if (const auto thread = storage_.thread(threadId)) {
            for (const QJsonValue& value : thread->value("messages").toArray()) {
                const QJsonObject target = value.toObject();
                if (target.value("id").toString() != replyToId)
                    continue;
                message.insert("parentId", replyToId);
                message.insert("rootId", target.value("rootId").toString(replyToId));
            }
        }
    }
    const QString machine =
        directAgent ? directAgent->value("machineId").toString("local") : QStringLiteral("local");
    // Must come before the batch starts, since dispatch() reads the thread back from storage and
    // expects this message in it.
    post(threadId, machine, message);
    storage_.markThreadRead(threadId);

    queues_[threadId].append(Item{text, replyToId, images, files});
    // While a batch is running the item just stays queued; runLoop() picks it up when that batch
    // ends.
    if (!running_.contains(threadId))
        runLoop(threadId);
}

void RoomsDispatch::runLoop(const QString& threadId) {
    // Everything that has gathered is taken at once, so three messages typed during one long
    // answer become a single batch.
    QList<Item> items = queues_.take(threadId);
    if (items.isEmpty()) {
        running_.remove(threadId);
        return;
    }
    running_.insert(threadId);
    std::weak_ptr<bool> alive = alive_;
    // `done` must be called on every path, otherwise the thread stays in running_ and its later
    // messages are never sent.
    dispatch(threadId, items, [this, alive, threadId] {
        if (alive.lock() && *alive.lock())
            runLoop(threadId);
    });
}

void RoomsDispatch::dispatch(const QString& threadId, const QList<Item>& items, std::function<void()> done) {
    auto batch = std::make_shared<Batch>();
    batch->threadId = threadId;
    batch->userName = storage_.selfName();
    if (const auto thread = storage_.thread(threadId))
        for (const QJsonValue& value : thread->value("messages").toArray())
            batch->messages.append(value.toObject());
    QStringList texts;
    QString replyToId;
    for (const Item& item : items) {
        if (!item.text.isEmpty())
            texts.append(item.text);
        batch->images += item.images;
        batch->files += item.files;
        // When several queued messages are replies, the first one decides what the batch replies
        // to.
        if (replyToId.isEmpty())
            replyToId = item.replyToId;
    }
    batch->text = texts.join(u'\n');
    for (const QJsonObject& message : batch->messages)
        if (!replyToId.isEmpty() && message.value("id").toString() == replyToId)
            batch->repliedTo = message;
    if (batch->repliedTo && batch->repliedTo->value("role").toString() == u"user") {
        batch->reactTargetId = replyToId;
    } else {
        // Searched from the end, so the newest user message is found first.
        for (auto it = batch->messages.crbegin(); it != batch->messages.crend(); ++it)
            if (it->value("role").toString() == u"user") {
                batch->reactTargetId = it->value("id").toString();
                break;
            }
    }

    for (const QJsonObject& candidate : storage_.channels()) {
        if (candidate.value("threadId").toString() != threadId)
            continue;
        auto run = std::make_shared<ChannelRun>();
        run->batch = batch;
        run->channel = candidate;
        for (const QJsonValue& id : candidate.value("agentIds").toArray())
            run->members.append(id.toString());
        const QList<QJsonObject> agents = storage_.agents();
        // Mentions are matched against all agents, not just the members: a mentioned outsider
        // joins the channel in channelRound().
        const Mentions mentions = parseMentions(batch->text, agents);
        run->userMentioned = mentions.hasMention;
        QList<QJsonObject> targets = mentions.targets;
        // Without a mention, a reply to an agent's message goes to that agent alone, found by its
        // name.
        if (targets.isEmpty() && batch->repliedTo) {
            const QString author = batch->repliedTo->value("authorName").toString();
            for (const QJsonObject& agent : agents)
                if (!author.isEmpty() && agent.value("name").toString() == author) {
                    targets.append(agent);
                    break;
                }
        }
        // With neither, the whole channel is asked; ids of deleted agents are skipped.
        if (targets.isEmpty())
            for (const QString& id : run->members)
                if (const auto agent = storage_.agent(id))
                    targets.append(*agent);
        for (const QJsonObject& agent : targets) {
            const QString id = agent.value("id").toString();
            if (run->queued.contains(id))
                continue;
            run->queued.insert(id);
            run->queue.append({agent, 0, {}});
        }
        channelRound(run, std::move(done));
        return;
    }
    for (const QJsonObject& agent : storage_.agents())
        if (agent.value("threadId").toString() == threadId)
            return directDispatch(batch, agent, std::move(done));
    // The agent or channel may be gone by the time a queued message is taken; the loop still has
    // to go on.
    done();
}

namespace {

// User messages carry no authorName, so the user's name is filled in: [Replying to Ann: "ship
// it"].
QString replyNote(const QJsonObject& message, const QString& userName) {
    const QString author = message.value("authorName").toString();
    return "[Replying to " + (author.isEmpty() ? userName : author) + ": \"" +
           oneLine(message.value("content").toString(), 80) + "\"]";
}

// System lines, such as command answers, are not quoted to the agents.
bool repliesToConversation(const std::optional<QJsonObject>& repliedTo) {
    return repliedTo && !repliedTo->value("system").toBool();
}

} // namespace

void RoomsDispatch::directDispatch(std::shared_ptr<Batch> batch, const QJsonObject& agent,
                                   std::function<void()> done) {
    // Unlike a channel request, this one carries no transcript: the agent gets the new text, with
    // the quoted message, the canvas and the thread memory where they exist.
    const QString threadId = batch->threadId;
    const QString agentId = agent.value("id").toString();
    setBusy(threadId, agentId, true);
    QString body = batch->text;
    // Without text the agent still needs an instruction; files take precedence over images in
    // choosing it.
    if (body.isEmpty())
        body = batch->files.isEmpty() ? QStringLiteral("Describe the attached image.")
                                      : QStringLiteral("Review the attached file(s).");
    if (repliesToConversation(batch->repliedTo))
        body = replyNote(*batch->repliedTo, batch->userName) + "\n\n" + body;
    QString systemExtra = instructionTexts(batch->userName, true);
    const QString canvas = storage_.canvas(threadId);
    if (!canvas.isEmpty())
        systemExtra += "\n\n[Shared canvas — read it and build on it:]\n" + neutraliseMarkers(canvas);
    const OutgoingOptions options{systemExtra, agentId, storage_.threadMemory(threadId, agentId),
                                  batch->images, batch->files};
    const QJsonObject notify{{"name", batch->userName},
                             {"threadId", threadId},
                             {"label", agent.value("name")},
                             {"agentId", agentId}};
    std::weak_ptr<bool> alive = alive_;
    sendToRoomAgent(agent, body, options, notify, [this, alive, batch, agent, done](AgentResponse response) {
        if (!alive.lock() || !*alive.lock())
            return;
        const QString agentId = agent.value("id").toString();
        const QString machine = agent.value("machineId").toString("local");
        if (!response.ok) {
            post(batch->threadId, machine, errorLine(agent, response.error));
        } else if (response.reply && !shownAlready(storage_, response.replyId)) {
            // There may be no message to post; the reply is marked as rendered all the same, so
            // that it is not handled a second time.
            const auto message = buildAgentReply(storage_, batch->threadId, agent, *response.reply,
                                                 {batch->reactTargetId, {}});
            if (message)
                post(batch->threadId, machine, withReplyId(*message, response.replyId));
            storage_.markReplyRendered(response.replyId);
        }
        // Must precede done(), which may start the next batch for the same agent at once; in the
        // other order the new mark would be cleared.
        setBusy(batch->threadId, agentId, false);
        done();
    });
}

void RoomsDispatch::channelRound(std::shared_ptr<ChannelRun> run, std::function<void()> done) {
    Batch& batch = *run->batch;
    // Ends the run when nobody is left to ask or the cap is reached. The pause line appears only
    // if agents are still waiting in the queue.
    if (run->queue.isEmpty() || run->count >= kReplyCap) {
        if (!run->queue.isEmpty())
            post(batch.threadId, "local",
                 QJsonObject{{"id", newSystemLineId(storage_.clock(), "cap")},
                             {"role", "assistant"},
                             {"content", "⏸ Paused after 8 replies. Send another message to continue."},
                             {"system", true}});
        return done();
    }
    // With 6 replies counted, at most 2 more agents are asked.
    run->round = run->queue.mid(0, kReplyCap - run->count);
    run->queue.clear();

    const QString channelName = run->channel.value("name").toString();
    // Newcomers are added before the prompts are built, so the participants and the transcript
    // already include them. The channel is stored once, after the loop, with the full member list.
    bool joined = false;
    for (const ChannelRun::Job& job : run->round) {
        const QString id = job.agent.value("id").toString();
        if (run->members.contains(id))
            continue;
        run->members.append(id);
        joined = true;
        const QJsonObject line{
            {"id", newSystemLineId(storage_.clock(), id)},
            {"role", "assistant"},
            {"content", "➕ @" + job.agent.value("name").toString() + " was added to #" + channelName},
            {"system", true}};
        post(batch.threadId, "local", line);
        batch.messages.append(line);
    }
    if (joined)
        storage_.updateChannel(run->channel.value("id").toString(),
                               QJsonObject{{"agentIds", QJsonArray::fromStringList(run->members)}});

    QStringList participants{batch.userName};
    for (const QString& id : run->members)
        if (const auto agent = storage_.agent(id))
            participants.append(agent->value("name").toString());
    QStringList transcript;
    // Only the newest 24 messages are used; a thread with 30 starts at index 6.
    for (qsizetype i = std::max<qsizetype>(0, batch.messages.size() - kTranscriptLength);
         i < batch.messages.size(); ++i) {
        const QJsonObject& message = batch.messages[i];
        const QString author = message.value("system").toBool() ? QStringLiteral("(system)")
                               : message.value("role").toString() == u"user"
                                   ? batch.userName
                                   : message.value("authorName").toString();
        transcript.append(author + ": " + message.value("content").toString());
    }
    const QString canvas = storage_.canvas(batch.threadId);

    // Sized in advance so that each callback can write to its own index in whatever order the
    // answers come. The full count is set before the first request, so an immediate answer cannot
    // end the round early.
    run->results = QList<AgentResponse>(run->round.size());
    run->pending = int(run->round.size());
    for (const ChannelRun::Job& job : run->round)
        setBusy(batch.threadId, job.agent.value("id").toString(), true);
    // The loop works on a copy, because the last answer can start the next round, which replaces
    // run->round.
    const QList<ChannelRun::Job> round = run->round;
    std::weak_ptr<bool> alive = alive_;
    for (int i = 0; i < round.size(); ++i) {
        const ChannelRun::Job& job = round[i];
        const QString name = job.agent.value("name").toString();
        const QString agentId = job.agent.value("id").toString();
        QString prompt = transcript.join(u'\n');
        // Only the agents asked by the user see the quoted message; later hops answer a
        // colleague's mention.
        if (job.hops == 0 && repliesToConversation(batch.repliedTo))
            prompt += "\n\n" + replyNote(*batch.repliedTo, batch.userName);
        // The prompt ends with the agent's own name and a colon, as the next line of the
        // transcript for it to fill in.
        prompt += "\n\n" + name + ":";
        QString systemExtra =
            "You are " + name + " in the group chat #" + channelName + " with " +
            participants.join(QStringLiteral(", ")) + ". Read the conversation and reply as " + name +
            " only — concise and in character. You can address the others by name; use @Name to "
            "bring another teammate in. Do NOT prefix your reply with your own name.";
        if (job.hops == 0 && run->userMentioned)
            systemExtra += " You were directly @mentioned — respond to it.";
        systemExtra += instructionTexts(batch.userName, false);
        if (!canvas.isEmpty())
            systemExtra += "\n\n[Shared canvas for this thread — read it and build on it:]\n" +
                           neutraliseMarkers(canvas);
        // The channel's id is put before the agent's, so this value differs from the bare agent id
        // that directDispatch() passes.
        const OutgoingOptions options{systemExtra, run->channel.value("id").toString() + ":" + agentId,
                                      storage_.threadMemory(batch.threadId, agentId), batch.images,
                                      batch.files};
        const QJsonObject notify{{"name", batch.userName},
                                 {"threadId", batch.threadId},
                                 {"label", name + " · #" + channelName},
                                 {"agentId", agentId}};
        // The working mark goes as soon as this agent has answered, but its reply is not posted
        // until the whole round is in.
        sendToRoomAgent(job.agent, prompt, options, notify,
                        [this, alive, run, i, agentId, done](AgentResponse response) {
                            if (!alive.lock() || !*alive.lock())
                                return;
                            setBusy(run->batch->threadId, agentId, false);
                            run->results[i] = std::move(response);
                            if (--run->pending == 0)
                                finishRound(run, done);
                        });
    }
}

void RoomsDispatch::finishRound(std::shared_ptr<ChannelRun> run, std::function<void()> done) {
    Batch& batch = *run->batch;
    const QList<QJsonObject> agents = storage_.agents();
    // Goes by the order of the round, not of arrival, so the posts do not depend on which agent
    // was faster.
    for (int i = 0; i < run->round.size(); ++i) {
        const ChannelRun::Job& job = run->round[i];
        const AgentResponse& response = run->results[i];
        if (!response.ok) {
            // The failure is added to the batch's copy too, so the next round's transcript shows
            // it.
            const QJsonObject line = errorLine(job.agent, response.error);
            post(batch.threadId, "local", line);
            batch.messages.append(line);
            continue;
        }
        if (!response.reply)
            continue;
        QString reply = *response.reply;
        const QString name = job.agent.value("name").toString();
        // Agents sometimes repeat the label the prompt ended with: "Ann: hello" is posted as
        // "hello". Case is ignored and one such prefix is removed.
        if (!name.isEmpty() && reply.startsWith(name + ":", Qt::CaseInsensitive)) {
            qsizetype cut = name.size() + 1;
            while (cut < reply.size() && reply[cut].isSpace())
                ++cut;
            reply = reply.mid(cut);
        }
        // For a reply already shown, the posting is skipped, but it still counts towards the cap
        // and its mentions are still followed.
        const auto message = shownAlready(storage_, response.replyId)
                                 ? std::nullopt
                                 : buildAgentReply(storage_, batch.threadId, job.agent, reply,
                                                   {batch.reactTargetId, job.parentName});
        if (message) {
            post(batch.threadId, "local", withReplyId(*message, response.replyId));
            batch.messages.append(*message);
        }
        storage_.markReplyRendered(response.replyId);
        ++run->count;
        if (job.hops >= kMaxHops)
            continue;
        // An agent naming itself, or one already asked in this run, is not queued again.
        for (const QJsonObject& mentioned : parseMentions(reply, agents).targets) {
            const QString id = mentioned.value("id").toString();
            if (id == job.agent.value("id").toString() || run->queued.contains(id))
                continue;
            run->queued.insert(id);
            run->queue.append({mentioned, job.hops + 1, name});
        }
    }
    // Leads into the next round, or ends the run if no new agent was queued.
    channelRound(run, std::move(done));
}

// ---- one agent request ----

void RoomsDispatch::sendToRoomAgent(const QJsonObject& agent, const QString& text,
                                    const OutgoingOptions& options, const QJsonObject& notify,
                                    std::function<void(AgentResponse)> done) {
    // Shared, because the request has to outlive this call for as long as retries may follow.
    auto request = std::make_shared<AgentRequest>();
    request->message = assembleOutgoing(agent, text, options);
    request->gatewayType = agent.value("gatewayType").toString("tui");
    const QString machine = agent.value("machineId").toString();
    // An agent on the "local" machine is sent with an empty machine id.
    request->machineId = machine == u"local" ? QString() : machine;
    request->gatewayUrl = agent.value("gatewayUrl");
    request->token = agent.value("token");
    request->notify = notify;
    // Made once here, not per attempt, so that every retry carries the same id. The letters keep
    // two requests of the same millisecond apart.
    request->requestId =
        "req-" + QString::number(storage_.clock().nowMs()) + "-" + storage_.clock().letters(12);
    attempt(request, 0, std::move(done));
}

void RoomsDispatch::attempt(std::shared_ptr<AgentRequest> request, int retry,
                            std::function<void(AgentResponse)> done) {
    std::weak_ptr<bool> alive = alive_;
    send_(*request, [this, alive, request, retry, done](AgentResponse response) {
        if (!alive.lock() || !*alive.lock())
            return;
        // `retry` is 0 for the first attempt and also the index of the next wait: the third
        // failure has retry 2 and waits 3000 ms. At 8 the waits are used up and the caller gets
        // the last failure as it came.
        if (response.ok || response.noRetry || retry >= retryWaits().size() ||
            !isRetryableError(response.error))
            return done(std::move(response));
        wait_(retryWaits()[retry], [this, alive, request, retry, done] {
            // Checked again, since the object may have been destroyed during the wait.
            if (alive.lock() && *alive.lock())
                attempt(request, retry + 1, done);
        });
    });
}

} // namespace tandry::rooms
