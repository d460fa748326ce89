#pragma once

#include "rooms/markers.h"

#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tandry {

class RoomsStorage;

namespace rooms {

// One request to an agent, as handed to the transport.
struct AgentRequest {
    QString message;
    QString gatewayType;
    QString machineId; // empty for the local machine
    QJsonValue gatewayUrl;
    QJsonValue token;
    QJsonObject notify;
    // The same for every retry of one request, so a receiver that already ran the turn answers it again
    // instead of running the agent twice.
    QString requestId;
    // When set, the call ends with this object (Rooms signed out); its answer is then dropped.
    QPointer<QObject> scope;
};
struct AgentResponse {
    bool ok = false;
    std::optional<QString> reply;
    QString replyId;
    QString error;
    // The message may have reached the agent by a way that does not know the request id (a gateway on the
    // user's network): a retry would run the turn again, so the failure is final whatever it says.
    bool noRetry = false;
};
using AgentSend = std::function<void(const AgentRequest&, std::function<void(AgentResponse)>)>;
using Wait = std::function<void(int ms, std::function<void()>)>;

// Only failures that say the request never got through are tried again; a timeout may have reached the agent.
bool isRetryableError(const QString& message);
const QList<int>& retryWaits(); // 1000, 2000, 3000, 5000, then 8000 four times

// Sends the user's messages in a Rooms thread and posts the agents' replies: one loop per thread, messages
// sent while agents answer are batched into the next dispatch; in a channel agents pull each other in by
// @mention, at most 8 replies per dispatch and 3 mention hops.
class RoomsDispatch {
public:
    RoomsDispatch(RoomsStorage& storage, AgentSend send, Wait wait);
    ~RoomsDispatch();

    void send(const QString& threadId, const QString& text, const QList<ImageAttachment>& images = {},
              const QString& replyToId = {}, const QList<FileAttachment>& files = {});

    // Assembles the request, sends it and retries network failures; `done` gets the final outcome.
    void sendToRoomAgent(const QJsonObject& agent, const QString& text, const OutgoingOptions& options,
                         const QJsonObject& notify, std::function<void(AgentResponse)> done);

    bool isRunning(const QString& threadId) const { return running_.contains(threadId); }

private:
    struct Item {
        QString text;
        QString replyToId;
        QList<ImageAttachment> images;
        QList<FileAttachment> files;
    };
    struct Batch;
    struct ChannelRun;

    void runLoop(const QString& threadId);
    void dispatch(const QString& threadId, const QList<Item>& items, std::function<void()> done);
    void directDispatch(std::shared_ptr<Batch> batch, const QJsonObject& agent, std::function<void()> done);
    void channelRound(std::shared_ptr<ChannelRun> run, std::function<void()> done);
    void finishRound(std::shared_ptr<ChannelRun> run, std::function<void()> done);
    void attempt(std::shared_ptr<AgentRequest> request, int retry, std::function<void(AgentResponse)> done);
    void post(const QString& threadId, const QString& machineId, const QJsonObject& message);
    QJsonObject errorLine(const QJsonObject& agent, const QString& error) const;
    // Marks an agent working (or not) in a thread and remembers it, so that the end of this dispatch clears
    // it.
    void setBusy(const QString& threadId, const QString& agentId, bool busy);

    RoomsStorage& storage_;
    AgentSend send_;
    Wait wait_;
    QHash<QString, QList<Item>> queues_;
    QSet<QString> running_;
    QSet<std::pair<QString, QString>> busy_; // (thread id, agent id) marked working by this dispatch
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace rooms
} // namespace tandry
