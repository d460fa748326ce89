#include "session/draft_keeper.h"

#include <QTest>
#include <map>

using namespace tandry;
using namespace tandry::session;

namespace {

// Timers that fire only when the test moves the clock.
class ManualScheduler : public Scheduler {
public:
    Handle schedule(const QString&, int ms, std::function<void()> callback) override {
        timers[++next] = {now + ms, std::move(callback)};
        return next;
    }
    void cancel(Handle handle) override { timers.erase(handle); }
    void advance(qint64 ms) {
        now += ms;
        for (auto it = timers.begin(); it != timers.end();) {
            if (it->second.first <= now) {
                auto callback = std::move(it->second.second);
                it = timers.erase(it);
                callback();
            } else {
                ++it;
            }
        }
    }
    std::map<Handle, std::pair<qint64, std::function<void()>>> timers;
    qint64 now = 0;
    Handle next = 0;
};

struct Saved {
    QString sessionId;
    std::optional<QString> text;
    bool operator==(const Saved&) const = default;
};

} // namespace

class DraftKeeperTest : public QObject {
    Q_OBJECT

    ManualScheduler clock;
    QList<Saved> saves;
    std::unique_ptr<DraftKeeper> keeper;

private slots:
    void init() {
        clock = ManualScheduler{};
        saves.clear();
        keeper = std::make_unique<DraftKeeper>(clock,
                                               [this](const QString& id, const std::optional<QString>& text) {
                                                   saves.append({id, text});
                                               });
    }

    // Typing waits for 2 seconds of quiet; each keystroke restarts the wait.
    void savesAfterTwoQuietSeconds() {
        QCOMPARE(keeper->restore("s1", QString("draft"), ""), std::optional<QString>("draft"));
        keeper->textChanged("draft plus");
        clock.advance(1999);
        keeper->textChanged("draft plus more");
        clock.advance(1999);
        QVERIFY(saves.isEmpty());
        clock.advance(1);
        QCOMPARE(saves, (QList<Saved>{{"s1", QString("draft plus more")}}));
    }

    // From text to blank and from blank to text is saved at once; blank to blank saves nothing.
    void blankingSavesAtOnce() {
        keeper->restore("s1", QString("draft"), "");
        keeper->textChanged("   ");
        QCOMPARE(saves, (QList<Saved>{{"s1", std::nullopt}}));
        keeper->textChanged("");
        QCOMPARE(saves.size(), 1);
        keeper->textChanged("h");
        QCOMPARE(saves.last(), (Saved{"s1", QString("h")}));
        QVERIFY(!keeper->hasPendingSave());
    }

    // A composer that already holds text keeps it when the screen regains focus.
    void typedTextWins() {
        keeper->restore("s1", std::nullopt, "");
        keeper->textChanged("typed");
        QCOMPARE(keeper->restore("s1", QString("older draft"), "typed"), std::nullopt);
        QCOMPARE(keeper->restore("s1", QString("   "), ""), std::nullopt);
    }

    // Leaving one session saves its pending text under its own id; coming back restores it.
    void switchingSessionsKeepsEach() {
        keeper->restore("s1", std::nullopt, "");
        keeper->textChanged("first");
        clock.advance(500);
        keeper->textChanged("first session");
        QVERIFY(keeper->hasPendingSave());
        keeper->restore("s2", std::nullopt, "");
        QCOMPARE(saves.last(), (Saved{"s1", QString("first session")}));
        QVERIFY(!keeper->hasPendingSave());
        clock.advance(5000);
        QCOMPARE(saves.size(), 2); // "first" went at once (blank to text), then the flush; nothing more
        QCOMPARE(keeper->restore("s1", QString("first session"), ""),
                 std::optional<QString>("first session"));
    }

    // Going to the background saves a pending text; sending clears the draft and nothing is saved after.
    void flushAndClear() {
        keeper->restore("s1", QString("a"), "");
        keeper->textChanged("ab");
        keeper->flush();
        QCOMPARE(saves.last(), (Saved{"s1", QString("ab")}));
        keeper->flush();
        QCOMPARE(saves.size(), 1);
        keeper->textChanged("abc");
        keeper->clearDraft();
        QCOMPARE(saves.last(), (Saved{"s1", std::nullopt}));
        keeper->textChanged("");
        clock.advance(3000);
        QCOMPARE(saves.size(), 2);
    }
};

QTEST_GUILESS_MAIN(DraftKeeperTest)
#include "test_draft_keeper.moc"
