/*
 * Drives a watcher runner with a clock moved by hand and a fake transport, so runs start and end
 * exactly when a test says so. The tests create a watcher, move `now`, call `tick()` or
 * `runNow()`, and play the agent by calling the stored answer callback. A run stays open between
 * the send and that call, which lets a test look at the state in between. No claim function is
 * set, so a due run starts within `tick()` itself.
 */
#include "rooms/rooms_defaults.h"
#include "rooms/schedule.h"
#include "rooms/watcher_runner.h"
#include "rooms/watchers.h"
#include "support/rooms_fixture.h"

#include <QJsonArray>
#include <QTest>

using namespace tandry;
using namespace tandry::rooms;

namespace {

// Watchers over a fake transport that holds every request until the test answers it.
struct WatcherFixture : RoomsFixture {
    // The callback is kept with its request because calling it is what ends the run; until then
    // the runner counts the watcher as running.
    struct Sent {
        AgentRequest request;
        std::function<void(AgentResponse)> answer;
    };
    QList<Sent> sent;
    // The runner and the watcher helpers here all get UTC, so the expected times do not depend on
    // the machine's zone.
    WatcherRunner runner{rooms,
                         [this](const AgentRequest& r, std::function<void(AgentResponse)> a) {
                             sent.append({r, a});
                         },
                         QTimeZone::utc()};
    QString agentId;
    QString threadId;

    WatcherFixture() {
        const QJsonObject agent = rooms.createAgent({{"name", "Zed"},
                                                     {"gatewayType", "tui"},
                                                     {"engine", "pi"},
                                                     {"machineId", "local"},
                                                     {"persona", QJsonValue::Null}});
        agentId = agent.value("id").toString();
        threadId = agent.value("threadId").toString();
    }
    QJsonObject watcher(const QJsonObject& schedule, bool onlyIfChanged = false) {
        return createRoomWatcher(rooms,
                                 {{"name", "CI"},
                                  {"agentId", agentId},
                                  {"threadId", threadId},
                                  {"prompt", "check CI"},
                                  {"enabled", true},
                                  {"onlyIfChanged", onlyIfChanged},
                                  {"schedule", schedule}},
                                 QTimeZone::utc());
    }
    // Reads the record again, since `w` is only the snapshot returned at creation and later runs
    // do not change it. The watcher must still be stored, because the optional is dereferenced
    // directly.
    QJsonObject stored(const QJsonObject& w) const {
        return *getRoomWatcher(rooms, w.value("id").toString());
    }
    int posts() const {
        const auto thread = rooms.thread(threadId);
        return thread ? int(thread->value("messages").toArray().size()) : 0;
    }
    static AgentResponse reply(const QString& text) { return {true, text, {}, {}}; }
};

} // namespace

class TestWatcherRunner : public QObject {
    Q_OBJECT
private slots:
    void aPassedReminderRunsOnceAMinuteLater() {
        WatcherFixture f;
        const QJsonObject w = f.watcher({{"kind", "once"}, {"at", double(f.now - 1000)}});
        // A time already past has no next run, so creation falls back to a minute from now instead
        // of losing the reminder.
        QCOMPARE(qint64(w.value("nextRunAt").toDouble()), f.now + 60000);
        f.runner.tick();
        QVERIFY(f.sent.isEmpty());
        f.now += 60000;
        // `nextRunAt` now equals the clock, which already counts as due: only a later time is
        // skipped.
        f.runner.tick();
        QCOMPARE(f.sent.size(), 1);
        // Exactly the watcher's conversation, the engine and the prompt, with nothing between them.
        QCOMPARE(f.sent[0].request.message,
                 "[[SID:watcher:" + w.value("id").toString() + "]][[HARNESS:pi]]check CI");
        QCOMPARE(f.sent[0].request.notify.value("label").toString(), "Zed · CI");
        f.runner.tick(); // still running: not sent again
        QCOMPARE(f.sent.size(), 1);
        f.sent[0].answer(WatcherFixture::reply("  CI is green [[REACT:👍]] "));
        const QJsonObject after = f.stored(w);
        // A one-time watcher is disabled when its run starts, not when the answer comes, and a
        // disabled one is stored with `kNever`.
        QVERIFY(!after.value("enabled").toBool());
        QCOMPARE(qint64(after.value("nextRunAt").toDouble()), kNever);
        QCOMPARE(qint64(after.value("lastRunAt").toDouble()), f.now);
        const QJsonObject post = f.rooms.thread(f.threadId)->value("messages").toArray()[0].toObject();
        QCOMPARE(post.value("content").toString(), "CI is green [[REACT:👍]]"); // markers are not applied
        QCOMPARE(post.value("watcherId"), w.value("id"));
        QVERIFY(post.value("id").toString().startsWith("w-" + QString::number(f.now) + "-" +
                                                       w.value("id").toString() + "-"));
        // An hour is well within the day for which a finished one-time watcher is kept, so the
        // record still exists and it is the cleared `enabled` that prevents a second run.
        f.now += 3600000;
        f.runner.tick();
        QCOMPARE(f.sent.size(), 1);
    }

    void onlyIfChangedSkipsTheSameAnswer() {
        WatcherFixture f;
        const QJsonObject w = f.watcher({{"kind", "interval"}, {"seconds", 10}}, true);
        // Ten seconds were asked for, yet the step is thirty: shorter intervals are raised to that
        // floor.
        QCOMPARE(qint64(w.value("nextRunAt").toDouble()), f.now + 30000);
        // The reply is trimmed before hashing, so "green " has the hash of "green" and is not
        // posted. "green" and "red" are, which makes two posts from three runs.
        for (const char* answer : {"green", "green ", "red"}) {
            f.now += 30000;
            f.runner.tick();
            f.sent.last().answer(WatcherFixture::reply(answer));
            // The next run was stored before sending, so it counts from the start of the run, and
            // a skipped answer does not alter it.
            QCOMPARE(qint64(f.stored(w).value("nextRunAt").toDouble()), f.now + 30000);
            QCOMPARE(f.stored(w).value("lastError"), QJsonValue(QJsonValue::Null));
        }
        QCOMPARE(f.posts(), 2);
        QCOMPARE(f.stored(w).value("lastReplyHash").toString(), replyHash("red"));
    }

    void failuresAreKeptAndTheScheduleGoesOn() {
        WatcherFixture f;
        const QJsonObject w = f.watcher({{"kind", "interval"}, {"seconds", 60}});
        f.runner.runNow(w.value("id").toString());
        f.sent.last().answer({false, std::nullopt, {}, "HTTP 502"});
        QCOMPARE(f.stored(w).value("lastError").toString(), "HTTP 502");
        // The failed answer also ended the first run. Were it still marked as running, this call
        // would do nothing.
        f.runner.runNow(w.value("id").toString());
        // An empty reply is a success with nothing to say: it clears the earlier error and posts
        // no message.
        f.sent.last().answer(WatcherFixture::reply(""));
        QCOMPARE(f.stored(w).value("lastError"), QJsonValue(QJsonValue::Null));
        QCOMPARE(f.posts(), 0);

        f.rooms.deleteAgent(f.agentId);
        f.now += 60000;
        f.runner.tick();
        // The run ends at the agent lookup, before anything is sent, so the count stays at the two
        // manual runs.
        QCOMPARE(f.sent.size(), 2);
        QCOMPARE(f.stored(w).value("lastError").toString(), "Agent no longer exists");
        // The next run is stored before the agent is looked up, so a missing agent does not stop
        // the interval.
        QCOMPARE(qint64(f.stored(w).value("nextRunAt").toDouble()), f.now + 60000);
        QVERIFY(!f.runner.isRunning(w.value("id").toString()));
    }

    void aScheduleWithoutANextRunStops() {
        WatcherFixture f;
        const QJsonObject w = f.watcher({{"kind", "cron"}, {"expr", "0 0 30 2 *"}});
        // 30 February never comes, so creation uses its one-minute fallback. The run itself has no
        // such fallback and stores `kNever`, which leaves the watcher enabled but never due again.
        QCOMPARE(qint64(w.value("nextRunAt").toDouble()), f.now + 60000);
        f.now += 60000;
        f.runner.tick();
        f.sent.last().answer(WatcherFixture::reply("ran"));
        QCOMPARE(qint64(f.stored(w).value("nextRunAt").toDouble()), kNever);
        f.now += 600000;
        f.runner.tick();
        QCOMPARE(f.sent.size(), 1);
    }

    void disabledWatchersWaitForRunNow() {
        WatcherFixture f;
        QJsonObject w = f.watcher({{"kind", "interval"}, {"seconds", 30}});
        // Passing `enabled` makes the update work out the next run again, which is how it becomes
        // `kNever`.
        updateRoomWatcher(f.rooms, w.value("id").toString(), {{"enabled", false}}, QTimeZone::utc());
        QCOMPARE(qint64(f.stored(w).value("nextRunAt").toDouble()), kNever);
        f.now += 3600000;
        f.runner.tick();
        QVERIFY(f.sent.isEmpty());
        f.runner.runNow(w.value("id").toString());
        QCOMPARE(f.sent.size(), 1);
        // An unknown id finds no record and is ignored.
        f.runner.runNow("missing");
        QCOMPARE(f.sent.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestWatcherRunner)
#include "test_watcher_runner.moc"
