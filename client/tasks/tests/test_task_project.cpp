// The folders offered for a new task's project and how machines are named.
#include "tasks/task_project.h"

#include <QJsonArray>
#include <QTest>

using namespace tandry;
using namespace tandry::tasks;

namespace {

// Builds a session with only the fields these tests read. With updatedAt 0 the session counts as
// never updated, so createdAt, by default 1, decides its time.
Session session(const QString& id, const QString& machine, const QString& path, double updatedAt,
                const QString& branch = {}, const QString& remote = {}, double createdAt = 1) {
    Session s;
    s.record = QJsonObject{{"id", id}, {"createdAt", createdAt}, {"updatedAt", updatedAt}};
    QJsonObject metadata{{"machineId", machine}, {"path", path}};
    // An empty branch or remote leaves its key out of the metadata, so a row without git tests an
    // absent field, not an empty text.
    if (!branch.isEmpty())
        metadata.insert("gitBranch", branch);
    if (!remote.isEmpty())
        metadata.insert("gitRemote", remote);
    s.metadata = metadata;
    return s;
}

// A later session with the same id would replace the earlier one, so the sessions of one row need
// different ids. The hash has no fixed order either: the order a row expects must come from the
// function under test.
QHash<QString, Session> byId(const QList<Session>& sessions) {
    QHash<QString, Session> all;
    for (const Session& s : sessions)
        all.insert(s.id(), s);
    return all;
}

// Keeps the order of the entries, because the expected candidates follow it when their times are
// equal.
QJsonArray recent(const QList<QPair<QString, QString>>& entries) {
    QJsonArray array;
    for (const auto& [machine, path] : entries)
        array.append(QJsonObject{{"machineId", machine}, {"path", path}});
    return array;
}

} // namespace

using Candidates = QList<PathCandidate>;
// Lets the test table carry lists of candidates in its columns, which store their values as
// QVariant.
Q_DECLARE_METATYPE(Candidates)

class TaskProjectTest : public QObject {
    Q_OBJECT

private slots:
    void candidates_data() {
        QTest::addColumn<QJsonArray>("setting");
        QTest::addColumn<QList<Session>>("sessions");
        QTest::addColumn<Candidates>("expected");
        // Must equal the time that candidates() passes in, since recent entries are stamped with
        // it.
        const double now = 1000;
        QTest::newRow("nothing known") << QJsonArray() << QList<Session>{} << Candidates{};
        QTest::newRow("recent entries of this machine only, stamped now")
            << recent({{"m1", "/a"}, {"m2", "/b"}, {"m1", "/c"}}) << QList<Session>{}
            << Candidates{{"/a", {}, {}, now}, {"/c", {}, {}, now}};
        QTest::newRow("sessions of other machines and without a path are left out")
            << QJsonArray()
            << QList<Session>{session("s1", "m2", "/x", 5), session("s2", "m1", "", 5),
                              session("s3", "m1", "/y", 5)}
            << Candidates{{"/y", {}, {}, 5}};
        // The second session was never updated, so its creation time 9 counts and puts it before
        // the one updated at 5.
        QTest::newRow("newest first; creation time when never updated")
            << QJsonArray()
            << QList<Session>{session("s1", "m1", "/old", 5), session("s2", "m1", "/new", 0, {}, {}, 9)}
            << Candidates{{"/new", {}, {}, 9}, {"/old", {}, {}, 5}};
        QTest::newRow("an older session without git does not replace the recent entry")
            << recent({{"m1", "/a"}}) << QList<Session>{session("s1", "m1", "/a", 5)}
            << Candidates{{"/a", {}, {}, now}};
        // Git details outweigh recency here: the entry stamped 1000 gives way to the session, and
        // its time drops to 5.
        QTest::newRow("an older session with a branch replaces it, taking its time")
            << recent({{"m1", "/a"}}) << QList<Session>{session("s1", "m1", "/a", 5, "main", "origin")}
            << Candidates{{"/a", "main", "origin", 5}};
        // The two sessions of one folder merge: the time 8 comes from the newer, the branch and
        // remote from the older.
        QTest::newRow("a newer session without git keeps the branch and remote known")
            << QJsonArray()
            << QList<Session>{session("s1", "m1", "/a", 5, "main", "origin"), session("s2", "m1", "/a", 8)}
            << Candidates{{"/a", "main", "origin", 8}};
        QTest::newRow("a branch without a remote is not a git folder")
            << QJsonArray() << QList<Session>{session("s1", "m1", "/a", 5, "dev")}
            << Candidates{{"/a", "dev", {}, 5}};
        QTest::newRow("a recent entry named twice is offered once")
            << recent({{"m1", "/a"}, {"m1", "/a"}}) << QList<Session>{} << Candidates{{"/a", {}, {}, now}};
    }
    void candidates() {
        QFETCH(QJsonArray, setting);
        QFETCH(QList<Session>, sessions);
        QFETCH(Candidates, expected);
        const Candidates got = recentPathCandidates("m1", setting, byId(sessions), 1000);
        // A failed comparison leaves the test at once, so the loop below never indexes past the
        // shorter list.
        QCOMPARE(got.size(), expected.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i].path, expected[i].path);
            QCOMPARE(got[i].branch, expected[i].branch);
            QCOMPARE(got[i].remote, expected[i].remote);
            QCOMPARE(got[i].time, expected[i].time);
        }
        // A folder counts as git only with both a branch and a remote; an empty result has no
        // first candidate to ask.
        if (!got.isEmpty())
            QCOMPARE(got.first().isGit(), !got.first().branch.isEmpty() && !got.first().remote.isEmpty());
    }

    void machineNames_data() {
        QTest::addColumn<QJsonObject>("machine");
        QTest::addColumn<QString>("title");
        const auto machine = [](QJsonObject metadata) {
            return QJsonObject{{"id", "m1"}, {"metadata", metadata}};
        };
        QTest::newRow("display name") << machine({{"displayName", "Work"}, {"host", "atlas"}}) << "Work";
        // An empty display name is passed over like a missing one.
        QTest::newRow("host") << machine({{"displayName", ""}, {"host", "atlas"}}) << "atlas";
        // Empty metadata and, in the next row, no metadata at all both fall back to the id.
        QTest::newRow("id") << machine({}) << "m1";
        QTest::newRow("no metadata") << QJsonObject{{"id", "m1"}} << "m1";
    }
    void machineNames() {
        QFETCH(QJsonObject, machine);
        QFETCH(QString, title);
        QCOMPARE(machineTitle(machine), title);
    }
};

QTEST_GUILESS_MAIN(TaskProjectTest)
#include "test_task_project.moc"
