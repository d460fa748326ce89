// Keeping a message written while the channel is down, with a picture attached, when `waiting` messages
// already wait in the outbox. Reported as a ratio to the floor measured in the same run: keeping the same
// message in an empty outbox. The outbox once rewrote one document of every waiting message for each new one
// (read, parsed and written whole), so the hundredth picture cost a hundred times the first.
#include "keyvalue/key_value_folder.h"
#include "sync/message_outbox.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <time.h>

using namespace tandry;

namespace {

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double wallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A sealed message as the outbox keeps it, carrying a picture of about `pictureBytes`.
OutboxMessage sealedMessage(const QString& localId, int pictureBytes) {
    QByteArray picture(pictureBytes, Qt::Uninitialized);
    QRandomGenerator generator(uint(qHash(localId)));
    for (char& byte : picture)
        byte = char(generator.bounded(256));
    return OutboxMessage{"session-1", localId, QString::fromLatin1(picture.toBase64()), "default",
                         1700000000000};
}

struct Outbox {
    QTemporaryDir dir;
    KeyValueFolder folder{dir.path() + "/message-outbox"};
    MessageOutbox outbox{&folder};
};

} // namespace

void BM_KeepMessage(benchmark::State& state) {
    const int waiting = int(state.range(0));
    const int pictureBytes = 192 * 1024;
    Outbox empty;
    Outbox busy;
    for (int i = 0; i < waiting; ++i)
        busy.outbox.put(sealedMessage(QString("waiting-%1").arg(i), pictureBytes));
    const OutboxMessage message = sealedMessage("new", pictureBytes);
    double ours = 0, floor = 0, oursWall = 0, floorWall = 0;
    for (auto _ : state) {
        const double w0 = wallSeconds(), t0 = cpuSeconds();
        const bool keptFirst = empty.outbox.put(message);
        const double t1 = cpuSeconds(), w1 = wallSeconds();
        empty.outbox.remove(message.localId);
        const double w2 = wallSeconds(), t2 = cpuSeconds();
        const bool keptLast = busy.outbox.put(message);
        const double t3 = cpuSeconds(), w3 = wallSeconds();
        busy.outbox.remove(message.localId);
        if (!keptFirst || !keptLast)
            state.SkipWithError("the message was not kept");
        floor += t1 - t0;
        ours += t3 - t2;
        floorWall += w1 - w0;
        oursWall += w3 - w2;
    }
    state.counters["ratio_to_first"] = ours / floor;
    state.counters["wall_ratio_to_first"] = oursWall / floorWall;
    state.counters["keep_ms"] = benchmark::Counter(1000 * ours, benchmark::Counter::kAvgIterations);
    state.counters["first_ms"] = benchmark::Counter(1000 * floor, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_KeepMessage)->Arg(100)->Unit(benchmark::kMillisecond);
