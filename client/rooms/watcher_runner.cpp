#include "rooms/watcher_runner.h"

#include "rooms/markers.h"
#include "rooms/rooms_defaults.h"
#include "rooms/rooms_ids.h"
#include "rooms/rooms_storage.h"
#include "rooms/schedule.h"
#include "rooms/watchers.h"

#include <QJsonArray>

#include <algorithm>

namespace tandry::rooms {

WatcherRunner::WatcherRunner(RoomsStorage& storage, AgentSend send, QTimeZone zone)
    : storage_(storage)
    , send_(std::move(send))
    , zone_(std::move(zone)) {
}

WatcherRunner::~WatcherRunner() {
    *alive_ = false;
}

void WatcherRunner::tick() {
    const qint64 now = storage_.clock().nowMs();
    for (const QJsonObject& watcher : loadRoomWatchers(storage_)) {
        const QString id = watcher.value("id").toString();
        // A one-time watcher that has run stays a day on the automations screen, then goes.
        if (watcher.value("schedule").toObject().value("kind").toString() == u"once" &&
            !watcher.value("enabled").toBool() && watcher.value("lastRunAt").isDouble() &&
            qint64(watcher.value("lastRunAt").toDouble()) + kFinishedOnceKeepMs <= now &&
            !running_.contains(id) && !claiming_.contains(id)) {
            deleteRoomWatcher(storage_, id);
            continue;
        }
        const qint64 dueAt = qint64(watcher.value("nextRunAt").toDouble());
        if (!watcher.value("enabled").toBool() || running_.contains(id) || claiming_.contains(id) ||
            dueAt > now)
            continue;
        if (!claim_) {
            run(watcher);
            continue;
        }
        claiming_.insert(id);
        std::weak_ptr<bool> alive = alive_;
        claim_(watcher, [this, alive, id, dueAt](ClaimAnswer answer) {
            if (alive.expired())
                return;
            claiming_.remove(id);
            const auto current = getRoomWatcher(storage_, id);
            // Only what was claimed: the watcher may have been changed or run meanwhile.
            if (!current || !current->value("enabled").toBool() ||
                qint64(current->value("nextRunAt").toDouble()) != dueAt)
                return;
            if (answer == ClaimAnswer::Won)
                run(*current);
            else if (answer == ClaimAnswer::Taken)
                passTakenRun(*current, dueAt);
        });
    }
}

// Another device took the run due at `dueAt`. This copy moves past it as that run did, so that it cannot stay
// at a run that is taken for good (an edit made before the run reached its device brings the old next run
// back, and wins the merge). `updatedAt` stays, so the record of the device that ran wins over this one; an
// interval keeps its steps from the taken run, so every device that passes it lands on the same time.
void WatcherRunner::passTakenRun(QJsonObject watcher, qint64 dueAt) {
    const qint64 now = storage_.clock().nowMs();
    const QJsonObject schedule = watcher.value("schedule").toObject();
    const QString kind = schedule.value("kind").toString();
    std::optional<qint64> next;
    if (kind == u"interval") {
        next = nextRunFor(schedule, dueAt, zone_);
        if (next && *next > dueAt && *next <= now) {
            const qint64 step = *next - dueAt;
            next = dueAt + step * ((now - dueAt) / step + 1);
        }
    } else if (kind != u"once") {
        next = nextRunFor(schedule, std::max(now, dueAt), zone_);
    }
    watcher.insert("nextRunAt", double(next.value_or(kNever)));
    if (kind == u"once")
        watcher.insert("enabled", false);
    QJsonObject document = storage_.readListDocument(kWatchersKey, "watchers");
    QJsonArray list = document.value("watchers").toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).toObject().value("id").toString() == watcher.value("id").toString()) {
            list.replace(i, watcher);
            document.insert("watchers", list);
            storage_.writeJson(kWatchersKey, document);
            return;
        }
    }
}

void WatcherRunner::runNow(const QString& watcherId) {
    if (const auto watcher = getRoomWatcher(storage_, watcherId))
        run(*watcher);
}

void WatcherRunner::finish(const QString& watcherId, const QJsonObject& fields) {
    // Only the run's result fields are written, and `updatedAt` stays: an edit made on another device while
    // the run was out is newer than this record and must win the merge. The next run stays as decided when
    // the run began.
    QJsonObject document = storage_.readListDocument(kWatchersKey, "watchers");
    QJsonArray list = document.value("watchers").toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        QJsonObject watcher = list.at(i).toObject();
        if (watcher.value("id").toString() != watcherId)
            continue;
        for (auto it = fields.begin(); it != fields.end(); ++it)
            watcher.insert(it.key(), it.value());
        watcher.insert("lastResultAt", double(storage_.clock().nowMs()));
        list.replace(i, watcher);
        document.insert("watchers", list);
        storage_.writeJson(kWatchersKey, document);
        break;
    }
    running_.remove(watcherId);
}

void WatcherRunner::run(const QJsonObject& watcher) {
    const QString id = watcher.value("id").toString();
    if (running_.contains(id))
        return;
    running_.insert(id);

    const qint64 now = storage_.clock().nowMs();
    const bool once = watcher.value("schedule").toObject().value("kind").toString() == u"once";
    qint64 nextRun = kNever;
    if (watcher.value("enabled").toBool() && !once) {
        // A schedule with no next run stops here instead of running again every minute.
        nextRun = nextRunFor(watcher.value("schedule").toObject(), now, zone_).value_or(kNever);
    }
    QJsonObject started{{"lastRunAt", now}, {"nextRunAt", nextRun}};
    if (once)
        started.insert("enabled", false); // disabled watchers get no next run
    updateRoomWatcher(storage_, id, started, zone_);

    const auto agent = storage_.agent(watcher.value("agentId").toString());
    if (!agent)
        return finish(id, QJsonObject{{"lastError", "Agent no longer exists"}});

    const QString threadId = watcher.value("threadId").toString();
    const QString agentId = agent->value("id").toString();
    AgentRequest request;
    request.message = assembleOutgoing(
        *agent, watcher.value("prompt").toString(),
        OutgoingOptions{{}, "watcher:" + id, storage_.threadMemory(threadId, agentId), {}, {}});
    request.gatewayType = agent->value("gatewayType").toString("tui");
    const QString machine = agent->value("machineId").toString();
    request.machineId = machine == u"local" ? QString() : machine;
    request.gatewayUrl = agent->value("gatewayUrl");
    request.token = agent->value("token");
    request.notify =
        QJsonObject{{"name", storage_.selfName()},
                    {"threadId", threadId},
                    {"label", agent->value("name").toString() + " · " + watcher.value("name").toString()}};
    request.requestId = "watcher-" + id + "-" + QString::number(now);

    std::weak_ptr<bool> alive = alive_;
    const QJsonObject agentRecord = *agent;
    send_(request, [this, alive, id, threadId, agentRecord, watcher](AgentResponse response) {
        if (alive.expired())
            return;
        if (!response.ok)
            return finish(id, QJsonObject{{"lastError", response.error.isEmpty() ? QStringLiteral("error")
                                                                                 : response.error}});
        const QString reply = response.reply.value_or(QString()).trimmed();
        if (reply.isEmpty())
            return finish(id, QJsonObject{{"lastError", QJsonValue::Null}});
        const QString hash = replyHash(reply);
        const auto current = getRoomWatcher(storage_, id);
        const QJsonObject latest = current.value_or(watcher);
        if (latest.value("onlyIfChanged").toBool() && latest.value("lastReplyHash").toString() == hash)
            return finish(id, QJsonObject{{"lastReplyHash", hash}, {"lastError", QJsonValue::Null}});
        const QJsonValue avatar = agentRecord.value("avatarUrl");
        const bool usableAvatar = avatar.isString() && !avatar.toString().startsWith(QStringLiteral("data:"));
        const QJsonObject message{{"id", newWatcherPostId(storage_.clock(), id)},
                                  {"role", "assistant"},
                                  {"content", reply},
                                  {"authorName", agentRecord.value("name")},
                                  {"authorColor", agentRecord.value("color")},
                                  {"authorAvatar", usableAvatar ? avatar : QJsonValue(QJsonValue::Null)},
                                  {"watcherId", id}};
        storage_.appendMessagesToThread(threadId, agentRecord.value("machineId").toString("local"), {message},
                                        agentRecord.value("gatewayType").toString("tui"));
        finish(id, QJsonObject{{"lastReplyHash", hash}, {"lastError", QJsonValue::Null}});
    });
}

} // namespace tandry::rooms
