/*
 * Checks the lists behind the machine and folder pickers, and the store that hands data over under
 * an id. Recent folders combine remembered paths with the sessions' folders, and machine rows are
 * made from the records' metadata. Hand-over data is stored first and then fetched with the
 * returned id, which works a single time.
 */
#include "machines/hand_over.h"
#include "machines/machine_picker_model.h"
#include "machines/path_picker_model.h"

#include <QTest>

using namespace tandry;

namespace {

Session sessionOn(const QString& id, const QString& machineId, const QString& path, double updatedAt) {
    Session session;
    session.record = QJsonObject{{"id", id}, {"updatedAt", updatedAt}, {"createdAt", 1}};
    session.metadata = QJsonObject{{"machineId", machineId}, {"path", path}};
    return session;
}

QJsonObject machine(const QString& id, const QJsonObject& metadata) {
    return QJsonObject{{"id", id}, {"active", true}, {"metadata", metadata}};
}

} // namespace

class TestPickerLists : public QObject {
    Q_OBJECT

private slots:
    void recentFoldersPutTheRememberedOneFirstThenSessionsNewestFirst() {
        const QHash<QString, Session> sessions{
            {"s1", sessionOn("s1", "m1", "/w/old", 100)},
            {"s2", sessionOn("s2", "m1", "/w/new", 300)},
            {"s3", sessionOn("s3", "m1", "/w/remembered", 200)},
            {"s4", sessionOn("s4", "m2", "/elsewhere", 400)},
        };
        const QList<RecentMachinePath> recent{{"m2", "/m2/last"}, {"m1", "/w/remembered"}};
        // "/w/remembered" leads although its session (200) is older than that of "/w/new" (300).
        // It is not listed again at its session's place, and m2's entries stay out.
        QCOMPARE(recentPathsFor("m1", recent, sessions),
                 (QStringList{"/w/remembered", "/w/new", "/w/old"})); // each folder once
        QCOMPARE(recentPathsFor("m3", recent, sessions), QStringList());
        // With nothing remembered, the sessions alone supply the folders.
        QCOMPARE(recentPathsFor("m2", {}, sessions), QStringList{"/elsewhere"});
    }

    void machineRowsNameEachMachineOnce() {
        const std::vector<QJsonObject> machines{
            machine("m1", {{"displayName", "Lab box"}, {"host", "lab.local"}}),
            machine("m2", {{"host", "atlas"}}),
            machine("m3", {}),
            machine("m4", {{"displayName", "same"}, {"host", "same"}}),
        };
        // The fields are id, title and a second line. The host fills the second line only when it
        // adds something: it is blank when the host already serves as the title (m2) or equals the
        // display name (m4). With neither name, the id is the title.
        const std::vector<MachinePickerRow> expected{
            {"m1", "Lab box", "lab.local"},
            {"m2", "atlas", ""},
            {"m3", "m3", ""},
            {"m4", "same", ""},
        };
        QCOMPARE(machinePickerRows(machines), expected);
    }

    void handOverDataIsTakenOnce() {
        const QJsonObject data{
            {"prompt", "Work on this task: ship it"}, {"taskId", "t1"}, {"taskTitle", "Ship"}};
        const QString id = storeTempData(data);
        // Storing the same data again before the first take must not disturb the entry behind the
        // first id.
        QVERIFY(!storeTempData(data).isEmpty());
        QCOMPARE(getTempData(id), std::optional<QJsonObject>(data));
        // Taking removes the entry, so a second take with the same id finds nothing, just like an
        // unknown id.
        QCOMPARE(getTempData(id), std::nullopt);
        QCOMPARE(getTempData("unknown"), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestPickerLists)
#include "test_picker_lists.moc"
