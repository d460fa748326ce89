// One channel round with 8 agents over a 2,000-message thread: the transcript each agent gets, the mentions
// parsed out of every reply, each reply assembled from its markers and stored. Reported as a ratio to the
// floor measured in the same run: storing the same 8 replies into the same thread without any of that work
// (each post rewrites the thread's document, which a round cannot avoid).
#include "../support/application.h"

#include "rooms/dispatch.h"
#include "rooms/rooms_storage.h"
#include "store/key_value_store.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <time.h>

using namespace tandry;
using namespace tandry::rooms;

namespace {

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Channel {
    QTemporaryDir folder;
    KeyValueStore store{folder.path(), "rooms"};
    qint64 now = 1700000000000;
    int letter = 0;
    RoomsStorage rooms{store, RoomsClock{[this] { return now++; },
                                         [this] {
                                             return letter++ % 36;
                                         }}};
    QStringList names;
    QString threadId;
    QJsonObject history; // the threads document with the 2,000 messages

    Channel() {
        rooms.saveSelfProfile("Ada", {});
        QStringList ids;
        for (int i = 0; i < 8; ++i) {
            names << QString("Agent%1").arg(i);
            ids << rooms.createAgent({{"name", names.last()}, {"gatewayType", "tui"}, {"machineId", "local"}})
                       .value("id")
                       .toString();
        }
        threadId = rooms.createChannel("team", ids).value("threadId").toString();
        QList<QJsonObject> messages;
        for (int i = 0; i < 2000; ++i) {
            const bool user = i % 5 == 0;
            messages.append(QJsonObject{
                {"id", QString("m-%1-%2").arg(now + i).arg(i)},
                {"role", user ? "user" : "assistant"},
                {"content", user ? QString("@%1 can you check step %2 of the plan?").arg(names[i % 8]).arg(i)
                                 : QString("Done with %1. `code @%2` stays code; next @%3 please. %4")
                                       .arg(i)
                                       .arg(names[(i + 1) % 8], names[(i + 2) % 8], QString(120, u'x'))},
                {"authorName", user ? "Ada" : names[i % 8]}});
        }
        rooms.appendMessagesToThread(threadId, "local", messages);
        history = rooms.readObject(kThreadsKey);
    }
    void reset() { rooms.writeJson(kThreadsKey, history); }
    static QString replyOf(const AgentRequest& request) {
        return "[[REACT:👍]] [[MEMORY:checked the plan]] Looked at it: " + QString(200, u'y') +
               " @Agent3 `@Agent4` [[ASK:Ship it?|yes|no]]" + request.requestId.left(0);
    }
};

void BM_ChannelRoundOf8Agents(benchmark::State& state) {
    bench::ensureApplication("bench_rooms");
    Channel channel;
    int asked = 0;
    RoomsDispatch dispatch(
        channel.rooms,
        [&](const AgentRequest& request, std::function<void(AgentResponse)> answer) {
            ++asked;
            answer({true, Channel::replyOf(request), {}, {}});
        },
        [](int, std::function<void()> next) { next(); });
    double ours = 0, floor = 0;
    const QJsonObject agent = *channel.rooms.agent(channel.rooms.agents().first().value("id").toString());
    for (auto _ : state) {
        channel.reset();
        asked = 0;
        const double t0 = cpuSeconds();
        dispatch.send(channel.threadId, "status, everyone?");
        const double t1 = cpuSeconds();
        if (asked != 8)
            state.SkipWithError("the round did not ask 8 agents");
        channel.reset();
        const double t2 = cpuSeconds();
        for (int i = 0; i < 8; ++i)
            channel.rooms.appendMessagesToThread(channel.threadId, "local",
                                                 {QJsonObject{{"id", QString("a-%1-x").arg(channel.now++)},
                                                              {"role", "assistant"},
                                                              {"content", "Looked at it"},
                                                              {"authorName", agent.value("name")}}});
        const double t3 = cpuSeconds();
        ours += t1 - t0;
        floor += t3 - t2;
    }
    state.counters["ratio_to_storing_replies"] = ours / floor;
    state.counters["round_ms"] = benchmark::Counter(1000 * ours, benchmark::Counter::kAvgIterations);
    state.counters["floor_ms"] = benchmark::Counter(1000 * floor, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ChannelRoundOf8Agents)->Unit(benchmark::kMillisecond);

// The Rooms badge after one reply: one message appended to one thread of many (or to one long thread), then
// the unread total over every room's thread. Reported as a ratio to the floor measured in the same run:
// writing out the one thread that changed (its JSON alone), the least any write of it costs. The store's
// document is made later, once per burst of writes, off this path.
void BM_AppendThenTotalUnread(benchmark::State& state) {
    bench::ensureApplication("bench_rooms");
    const int threads = int(state.range(0));
    const int perThread = int(state.range(1));
    QTemporaryDir folder;
    KeyValueStore store(folder.path(), "rooms");
    store.setWriteDelay(60000); // the file write is batched away from the GUI thread's path
    qint64 now = 1700000000000;
    int letter = 0;
    RoomsStorage rooms(store, RoomsClock{[&] { return now++; },
                                         [&] {
                                             return letter++ % 36;
                                         }});
    QStringList threadIds;
    QJsonArray list, order;
    QJsonArray agents;
    for (int t = 0; t < threads; ++t) {
        const QString agentId = QString("agent-%1").arg(t);
        const QString threadId = QString("room-%1").arg(t);
        threadIds.append(threadId);
        agents.append(QJsonObject{{"id", agentId}, {"name", agentId}, {"threadId", threadId}});
        QJsonArray messages;
        for (int m = 0; m < perThread; ++m)
            messages.append(QJsonObject{
                {"id", QString("a-%1-%2-abcd").arg(now + m).arg(agentId)},
                {"role", m % 3 ? "assistant" : "user"},
                {"content", QString("Reply %1 with some words, @Ada maybe. ").arg(m) + QString(80, u'z')},
                {"authorName", agentId}});
        list.append(QJsonObject{{"id", threadId}, {"messages", messages}, {"updatedAt", double(now)}});
        order.append(threadId);
    }
    rooms.writeJson(kAgentsKey, QJsonObject{{"agents", agents}});
    rooms.writeJson(kThreadsKey, QJsonObject{{"threads", list}, {"threadOrder", order}});
    QJsonObject read;
    for (int t = 0; t < threads; t += 2)
        read.insert(threadIds[t], perThread / 2);
    rooms.writeJson(kReadStateKey, read);
    int total = rooms.totalUnread();
    double ours = 0, floor = 0;
    int i = 0;
    for (auto _ : state) {
        const QString threadId = threadIds[i++ % threads];
        const QJsonObject reply{{"id", QString("a-%1-x-abcd").arg(now)},
                                {"role", "assistant"},
                                {"content", "One more"},
                                {"authorName", "x"}};
        const double t0 = cpuSeconds();
        rooms.appendMessagesToThread(threadId, "local", {reply});
        const int after = rooms.totalUnread();
        const double t1 = cpuSeconds();
        const QByteArray alone =
            QJsonDocument(*rooms.thread(threadId)).toJson(QJsonDocument::Compact); // the floor
        const double t2 = cpuSeconds();
        if (after != total + 1)
            state.SkipWithError("the total did not follow the reply");
        total = after;
        benchmark::DoNotOptimize(alone.size());
        ours += t1 - t0;
        floor += t2 - t1;
    }
    state.counters["ratio_to_writing_the_thread"] = ours / floor;
    state.counters["append_and_total_ms"] =
        benchmark::Counter(1000 * ours, benchmark::Counter::kAvgIterations);
    state.counters["floor_ms"] = benchmark::Counter(1000 * floor, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AppendThenTotalUnread)
    ->Args({20, 500})
    ->Args({2000, 5})
    ->Args({1, 2000})
    ->Unit(benchmark::kMicrosecond);

} // namespace
