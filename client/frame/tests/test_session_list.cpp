/*
 * Drives a session list model through its storage and checks the rows that come out. Each test
 * builds its own Fixture, feeds sessions, machines or settings into the storage, and reads the
 * result back by role through the model. Rows stay absent until applyReady, so tests call it after
 * the first data and may then send single changes. Time is pinned to noon of day 20 in UTC and the
 * default locale to US English, which keeps the expected titles and times constant. Signal spies
 * show how much of the list a change touched.
 */
#include "frame/session_list_model.h"
#include "store/key_value_store.h"
#include "store/persistence.h"
#include "store/storage.h"
#include "text/translations.h"

#include <QAbstractItemModelTester>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;
using namespace tandry::frame;

namespace {

constexpr qint64 kNow = 20 * 86'400'000LL + 12 * 3'600'000LL; // noon, day 20 (UTC)

// Builds a session whose created, updated and active times are all createdAt, so one number
// settles its place in the order, its day and its shown time. The id doubles as the metadata name.
Session session(const QString& id, double createdAt, bool active, const QString& path = {},
                const QString& machineId = {}) {
    Session s;
    s.record = {{"id", id},
                {"createdAt", createdAt},
                {"updatedAt", createdAt},
                {"active", active},
                {"activeAt", createdAt}};
    QJsonObject metadata{{"host", "h"}, {"name", id}};
    // An empty path or machine id is left out of the metadata instead of being stored as an empty
    // string, so the model meets a missing key.
    if (!path.isEmpty())
        metadata.insert("path", path);
    if (!machineId.isEmpty())
        metadata.insert("machineId", machineId);
    s.metadata = metadata;
    return s;
}

// Builds a machine record. An empty displayName is omitted, which makes the model fall back to the
// host: m-a below shows as "alpha-host".
QJsonObject machine(const QString& id, const QString& displayName, const QString& host, bool active = true) {
    QJsonObject metadata{{"host", host}};
    if (!displayName.isEmpty())
        metadata.insert("displayName", displayName);
    return {{"id", id}, {"active", active}, {"createdAt", 1}, {"metadata", metadata}};
}

// Members are built in the order declared and destroyed in reverse, and each one uses those above
// it: the store needs the directory, the storage needs the persistence, and the model points at
// the storage. Reordering them would hand a constructor an object that does not exist yet.
struct Fixture {
    QTemporaryDir dir;
    KeyValueStore kv{dir.path(), "default"};
    Persistence persistence{kv};
    Storage storage{persistence, hooks()};
    SessionListModel model{&storage};
    // Listens to the model for the whole test and fails it when a signal or an index breaks the
    // item model contract, so tests also cover row bookkeeping they do not assert themselves.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};

    // Static because it runs while the Fixture's members are still being constructed. The fixed
    // clock and the UTC zone keep day boundaries the same on any computer.
    static Storage::Hooks hooks() {
        Storage::Hooks h;
        h.now = [] {
            return kNow;
        };
        h.zone = QTimeZone::utc();
        h.standalone = true;
        return h;
    }
    // Reads one role from top to bottom as strings, so a whole list compares in one step. Booleans
    // come out as "true" and "false", and a role with no value as an empty string.
    QStringList column(int role) const {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row)
            out << model.data(model.index(row), role).toString();
        return out;
    }
    // Finds a row by its stable key, such as "session-a" or "project-/p", so a check does not
    // depend on where the row currently sits.
    QVariant at(const QString& key, int role) const {
        return model.data(model.index(model.rowOf(key)), role);
    }
};

// Gives 01:00 on day n, counted from zero at the epoch. day(20) is therefore eleven hours before
// kNow and still today, and day(10) falls on 11 January 1970.
constexpr double day(int n) {
    return double(n) * 86'400'000.0 + 3'600'000.0;
}

} // namespace

class TestSessionList : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the other slots. Clock times and weekday names are compared as
    // US English text, which would fail under another system locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void emptyUntilReady() {
        Fixture f;
        f.storage.applySessions({session("a", day(20), true, "/home/me/p", "m1")});
        QCOMPARE(f.model.rowCount(), 0);
        QVERIFY(!f.model.ready());
        // The spy is attached after the sessions are applied but before applyReady, so the single
        // count belongs to the ready step alone.
        QSignalSpy ready(&f.model, &SessionListModel::readyChanged);
        f.storage.applyReady();
        QCOMPARE(ready.count(), 1);
        QCOMPARE(f.column(SessionListModel::KindRole), (QStringList{"project", "active"}));
    }

    // Projects in collation order, each one card of its machine groups in name order, newest session first
    // within a machine; the fallbacks for machines that are offline, unknown to the store or not named.
    void groupsActiveSessionsByProjectAndMachine() {
        Fixture f;
        f.storage.applyMachines({machine("m-z", "Zeta", "zhost"), machine("m-a", "", "alpha-host"),
                                 machine("m-off", "Offline", "oh", false)});
        // In the web project, s2 is on alpha-host and s1 and s3 are on Zeta. Machine name order
        // puts s2 first, then s1 (day 18) goes before s3 (day 17).
        f.storage.applySessions({
            session("s1", day(18), true, "/home/me/web", "m-z"),
            session("s2", day(19), true, "/home/me/web", "m-a"),
            session("s3", day(17), true, "/home/me/web", "m-z"),
            session("s4", day(16), true, "/home/me/Api", "m-off"),
            session("s5", day(15), true, "/home/me/api2", ""),
            session("s6", day(14), true, "", "m-gone"),
        });
        f.storage.applyReady();
        QCOMPARE(f.column(SessionListModel::KeyRole),
                 (QStringList{"project-", "session-s6", "project-/home/me/Api", "session-s4",
                              "project-/home/me/api2", "session-s5", "project-/home/me/web", "session-s2",
                              "session-s1", "session-s3"}));
        // An offline machine shows its id and not its display name, an id the store does not know
        // shows as itself, and a session without a machine id gets the placeholder.
        QCOMPARE(f.column(SessionListModel::MachineNameRole),
                 (QStringList{"", "m-gone", "", "m-off", "", "<unknown>", "", "alpha-host", "Zeta", "Zeta"}));
        // The machine name is shown on the first row of a machine group, and just where the
        // project has more than one group: s2 and s1 get it, s3 repeats Zeta and does not, and s4
        // is on its project's sole machine.
        QCOMPARE(f.column(SessionListModel::ShowMachineRole),
                 (QStringList{"false", "false", "false", "false", "false", "false", "false", "true", "true",
                              "false"}));
        // Corners follow the project and not the machine: the web card opens at s2 and closes at
        // s3, with no rounding where alpha-host gives way to Zeta.
        QCOMPARE(f.column(SessionListModel::RoundedTopRole),
                 (QStringList{"false", "true", "false", "true", "false", "true", "false", "true", "false",
                              "false"}));
        QCOMPARE(f.column(SessionListModel::RoundedBottomRole),
                 (QStringList{"false", "true", "false", "true", "false", "true", "false", "false", "false",
                              "true"}));
        QCOMPARE(f.at("project-", SessionListModel::TitleRole).toString(), QString());
        // The header counts come from the first machine group as first seen: the newest update first is s2's.
        QCOMPARE(f.at("project-/home/me/web", SessionListModel::HeadSessionIdRole).toString(), QString("s2"));
    }

    // The arrow keys move from session to session over the headers, and stop at either end.
    void arrowKeysPassOverHeaders() {
        Fixture f;
        f.storage.applySessions({session("live", day(20), true, "/p", "m"), session("t1", day(20), false),
                                 session("y", day(19), false)});
        f.storage.applyReady();
        // project, live, header, t1, header, y
        QCOMPARE(f.column(SessionListModel::KindRole),
                 (QStringList{"project", "active", "header", "session", "header", "session"}));
        // From -1, meaning no current row, a step of 1 skips the project header at 0 and lands on
        // 1. At either end the starting row comes back unchanged, and a step of 0 returns its row
        // even when that is a header, as with row 2.
        const struct {
            int from, step, expected;
        } cases[] = {{-1, 1, 1}, {1, 1, 3},  {3, 1, 5},  {5, 1, 5},
                     {5, -1, 3}, {3, -1, 1}, {1, -1, 1}, {2, 0, 2}};
        for (const auto& c : cases)
            QVERIFY2(f.model.sessionRowFrom(c.from, c.step) == c.expected,
                     qPrintable(QString("%1 by %2").arg(c.from).arg(c.step)));
    }

    void finishedSessionsFormCardsUnderDayHeaders() {
        Fixture f;
        // t2 is one second older than t1, at 00:59:59 on day 20, so both fall under Today with t1
        // first. The session from day 12 is eight days back.
        f.storage.applySessions({session("live", day(20), true, "/p", "m"), session("t1", day(20), false),
                                 session("t2", day(20) - 1000, false), session("y", day(19), false),
                                 session("old", day(12), false)});
        f.storage.applyReady();
        QCOMPARE(f.column(SessionListModel::KindRole),
                 (QStringList{"project", "active", "header", "session", "session", "header", "session",
                              "header", "session"}));
        // mid(2) drops the project header and the live row. Session rows have no title here, hence
        // the empty strings between the day headers.
        QCOMPARE(f.column(SessionListModel::TitleRole).mid(2),
                 (QStringList{"Today", "", "", "Yesterday", "", "8 days ago", ""}));
        // From row 3 on, t1 opens the Today card and t2 closes it. A card with a single session,
        // such as y, is rounded at both ends.
        QCOMPARE(f.column(SessionListModel::RoundedTopRole).mid(3),
                 (QStringList{"true", "false", "false", "true", "false", "true"}));
        QCOMPARE(f.column(SessionListModel::RoundedBottomRole).mid(3),
                 (QStringList{"false", "true", "false", "true", "false", "true"}));
        // A valid value proves that a row with this key exists.
        QVERIFY(f.at("header-Today-1", SessionListModel::KindRole).isValid());

        // Hiding inactive sessions takes the day headers away along with their rows. Once the live
        // session also turns inactive its project header goes too, and the list is empty while
        // still ready, which differs from a list not yet loaded.
        f.storage.applySettingsLocal(QJsonObject{{"hideInactiveSessions", true}});
        QCOMPARE(f.column(SessionListModel::KeyRole), (QStringList{"project-/p", "session-live"}));
        f.storage.applySessions({session("live", day(20), false, "/p", "m")});
        QCOMPARE(f.model.rowCount(), 0);
        QVERIFY(f.model.ready());
    }

    void badgesAndProjectTime() {
        Fixture f;
        // One hour before day(20) is exactly midnight, the earliest moment that still counts as
        // today.
        Session todo = session("t", day(20) - 3'600'000.0, true, "/p", "m");
        // Two of five entries are completed, giving "2/5"; pending and in_progress entries count
        // just towards the total. When everything is completed, as in the other session, the badge
        // is empty.
        todo.todos = QJsonArray{QJsonObject{{"status", "completed"}}, QJsonObject{{"status", "completed"}},
                                QJsonObject{{"status", "pending"}}, QJsonObject{{"status", "in_progress"}},
                                QJsonObject{{"status", "pending"}}};
        Session done = session("d", day(10), true, "/q", "m");
        done.todos = QJsonArray{QJsonObject{{"status", "completed"}}};
        f.storage.applySessions({todo, done});
        f.storage.applyReady();
        QCOMPARE(f.at("session-t", SessionListModel::TaskBadgeRole).toString(), QString("2/5"));
        QCOMPARE(f.at("session-d", SessionListModel::TaskBadgeRole).toString(), QString());
        // Today: the clock time without seconds ("12:00 AM" in the US locale, whatever space it puts before
        // AM).
        const QString today = f.at("project-/p", SessionListModel::TimeTextRole).toString();
        QVERIFY2(today.startsWith("12:00") && today.endsWith("AM"), qPrintable(today));
        QCOMPARE(f.at("project-/q", SessionListModel::TimeTextRole).toString(), QString("01-11-1970"));
        QCOMPARE(f.at("project-/p", SessionListModel::GitAddedRole).toInt(), 0);
        // The wording depends on the calendar distance: the day before gives "Yesterday", four
        // days back gives the weekday name, and the ten days of project /q above give a full date.
        // Zero stands for no time and yields an empty string.
        QCOMPARE(formatRelativeListTime(day(19), kNow, QTimeZone::utc()), QString("Yesterday"));
        QCOMPARE(formatRelativeListTime(day(16), kNow, QTimeZone::utc()),
                 QLocale().dayName(QDate(1970, 1, 17).dayOfWeek()));
        QCOMPARE(formatRelativeListTime(0, kNow, QTimeZone::utc()), QString());
    }

    // The words the list makes itself follow the interface language: a machine that is not named and the
    // project time of the day before.
    void wordsFollowTheInterfaceLanguage() {
        initTranslations(QString("ru"), {});
        // The language is global to the process, and a failing QCOMPARE returns from the slot at
        // once. The guard restores English on that path too, so later tests still see English
        // words.
        const auto english = qScopeGuard([] { initTranslations(QString("en"), {}); });
        Fixture f;
        f.storage.applySessions({session("a", day(19), true, "/home/me/p", "")});
        f.storage.applyReady();
        QCOMPARE(f.at("session-a", SessionListModel::MachineNameRole).toString(), QString("<неизвестно>"));
        QCOMPARE(f.at("project-/home/me/p", SessionListModel::TimeTextRole).toString(), QString("Вчера"));
    }

    // The first load puts every row in with one insertion, not one per row.
    void theFirstLoadIsOneInsertion() {
        Fixture f;
        QSignalSpy inserted(&f.model, &QAbstractItemModel::rowsInserted);
        std::vector<Session> sessions;
        // Ten active sessions spread over three projects, and thirty finished ones one hour apart
        // reach back over days 19 and 18. With three project headers and two day headers that
        // makes 45 rows.
        for (int i = 0; i < 40; ++i)
            sessions.push_back(session(QString("s%1").arg(i), day(20) - i * 3'600'000.0, i < 10,
                                       i < 10 ? QString("/p%1").arg(i % 3) : QString(), "m"));
        f.storage.applySessions(sessions);
        f.storage.applyReady();
        QVERIFY(f.model.rowCount() > 40);
        QCOMPARE(inserted.count(), 1);
        // The arguments of rowsInserted are parent, first and last, so the single range has to run
        // from row 0 to the final row. A model reset would leave the count at zero and fail as
        // well.
        QCOMPARE(inserted.first().at(1).toInt(), 0);
        QCOMPARE(inserted.first().at(2).toInt(), f.model.rowCount() - 1);
    }

    // One session's change touches its own row and its project's header, nothing else; a finished session
    // becoming active moves; selection changes only the two rows concerned.
    void changesTouchOnlyTheirRows() {
        Fixture f;
        std::vector<Session> sessions;
        // s0 to s9 are active and go to projects by i % 3, so s4 belongs to /p1. The other twenty
        // are finished and lie seconds apart on day 20, under one header.
        for (int i = 0; i < 30; ++i)
            sessions.push_back(session(QString("s%1").arg(i), day(20) - i * 1000.0, i < 10,
                                       i < 10 ? QString("/p%1").arg(i % 3) : QString(), "m"));
        f.storage.applySessions(sessions);
        f.storage.applyReady();
        const int rows = f.model.rowCount();
        QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&f.model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&f.model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&f.model, &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(&f.model, &QAbstractItemModel::modelReset);

        f.storage.updateSessionDraft("s4", "draft");
        // A set, because the same row may be announced more than once; what matters is which rows
        // were touched.
        QSet<int> touched;
        for (const auto& signal : changed)
            touched.insert(signal.at(0).toModelIndex().row());
        QCOMPARE(touched, (QSet<int>{f.model.rowOf("session-s4"), f.model.rowOf("project-/p1")}));
        QCOMPARE(f.at("session-s4", SessionListModel::HasDraftRole).toBool(), true);

        changed.clear();
        // Works on a copy of the stored session and moves activeAt by one millisecond. updatedAt
        // stays the same, so the order holds, and a finished session has no project header to
        // refresh.
        Session thinking = f.storage.state().sessions.value("s25");
        thinking.record.insert("activeAt", day(20) - 25'000.0 + 1);
        f.storage.applySessions({thinking});
        touched.clear();
        for (const auto& signal : changed)
            touched.insert(signal.at(0).toModelIndex().row());
        QCOMPARE(touched, QSet<int>{f.model.rowOf("session-s25")});
        QCOMPARE(inserted.count() + removed.count() + moved.count() + reset.count(), 0);

        changed.clear();
        // Selecting s12 changes one row, since nothing was selected before. Selecting s3 then
        // changes two, s12 losing the mark and s3 gaining it, which makes three signals.
        f.model.setSelectedSessionId("s12");
        f.model.setSelectedSessionId("s3");
        QCOMPARE(changed.count(), 3);
        QCOMPARE(f.at("session-s3", SessionListModel::SelectedRole).toBool(), true);
        QCOMPARE(f.at("session-s12", SessionListModel::SelectedRole).toBool(), false);

        // A finished session comes back online: it leaves the finished rows and joins its project.
        Session back = session("s20", day(20) - 20'000.0, true, "/p0", "m");
        f.storage.applySessions({back});
        // The total holds because no header appears or vanishes: nineteen finished sessions remain
        // under Today and project /p0 already exists.
        QCOMPARE(f.model.rowCount(), rows + 0 - 0); // one finished row out, one active row in
        // /p0 sorts before /p1, so a row above the /p1 header lies within the /p0 card.
        QVERIFY(f.model.rowOf("session-s20") < f.model.rowOf("project-/p1"));
        QCOMPARE(reset.count(), 0);
        QCOMPARE(f.at("session-s20", SessionListModel::KindRole).toString(), QString("active"));
    }

    // A list made while the realtime channel is still coming up shows its sessions as disconnected, and
    // shows them as they are once the channel connects.
    void statusesFollowTheChannelFromTheStart() {
        Fixture f;
        f.storage.setSocketStatus("connecting");
        // Created after the status was set, so this model gets no signal about "connecting" and
        // has to read the current status from the storage when it starts.
        SessionListModel late{&f.storage};
        f.storage.applySessions({session("a", day(20), true, "/p", "m")});
        f.storage.applyReady();
        // A plain index is not updated when rows shift. Reusing it after the status change works
        // because that change alters data and not positions.
        const QModelIndex row = late.index(late.rowOf("session-a"));
        QCOMPARE(late.data(row, SessionListModel::StateRole).toString(), QString("disconnected"));
        QSignalSpy changed(&late, &QAbstractItemModel::dataChanged);

        f.storage.setSocketStatus("connected");
        QVERIFY(!changed.isEmpty());
        QVERIFY(changed.last().at(2).value<QList<int>>().contains(SessionListModel::StatusTextRole));
        QVERIFY(late.data(row, SessionListModel::StateRole).toString() != QString("disconnected"));
    }

    void minuteTickRefreshesTimesOnly() {
        Fixture f;
        f.storage.applySessions({session("a", day(20), true, "/p", "m"), session("b", day(19), false)});
        f.storage.applyReady();
        QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
        f.model.refreshTimes();
        // One signal has to cover the refresh, whatever the number of rows; its third argument
        // lists the roles that views should read again.
        QCOMPARE(changed.count(), 1);
        const auto roles = changed.at(0).at(2).value<QList<int>>();
        QVERIFY(roles.contains(SessionListModel::TimeTextRole));
        QVERIFY(roles.contains(SessionListModel::StatusTextRole));
    }
};

// Supplies a main with a core application and no GUI. The generated moc code is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSessionList)
#include "test_session_list.moc"
