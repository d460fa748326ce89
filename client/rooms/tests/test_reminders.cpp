#include "rooms/commands.h"
#include "rooms/reminders.h"
#include "support/fake_rooms_remote.h"
#include "support/rooms_fixture.h"

#include <QTest>

using namespace tandry;
using namespace tandry::rooms;

// Plain "/remind" becomes a desktop notification when it comes due.
class TestReminders : public QObject {
    Q_OBJECT
private slots:
    void aPlainReminderNotifiesWhenDue() {
        RoomsFixture f;
        FakeScheduler timers;
        QList<QStringList> shown;
        Reminders reminders(timers, [&](const QString& title, const QString& body, const QJsonObject& data) {
            shown.append({title, body, data.value("roomsThreadId").toString()});
        });
        CommandContext context{
            f.rooms,
            "room-1",
            {},
            [&](const QString& title, const QString& body, qint64 delayMs, const QJsonObject& data) {
                reminders.schedule(title, body, delayMs, data);
            }};
        QVERIFY(runCommand(context, "/remind 3d water the plants"));
        // Three days are more than one timer holds: it waits them out a day at a time.
        QVERIFY(timers.fire("rooms-reminder"));
        QVERIFY(timers.fire("rooms-reminder"));
        QVERIFY(shown.isEmpty());
        QVERIFY(timers.fire("rooms-reminder"));
        QCOMPARE(shown, (QList<QStringList>{{"⏰ Reminder", "water the plants", "room-1"}}));
        QVERIFY(!timers.isPending("rooms-reminder"));
        // A sign-out cancels what is still waiting.
        QVERIFY(runCommand(context, "/remind 10m stretch"));
        QCOMPARE(reminders.pending(), 1);
        reminders.cancelAll();
        QVERIFY(!timers.isPending("rooms-reminder"));
        QCOMPARE(shown.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestReminders)
#include "test_reminders.moc"
