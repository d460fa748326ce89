#include "../find_item.h"
#include "app/client_root.h"
#include "connection/server_address.h"
#include "connection/token_storage.h"
#include "frame/session_list_model.h"
#include "frame_view.h"
#include "standin.h"
#include "store/storage.h"
#include "stored_credentials.h"

#include "uicontext.h"

#include <QAbstractItemModelTester>
#include <QCoroTask>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using tandry::testing::findItem;
using namespace tandry;
using tandry::testing::StandIn;
using tandry::testing::storeCredentials;

// The frame over the real root and the stand-in: the companion's sessions on two machines come out grouped by
// project and machine, and an account created from the welcome screen signs the screens in.
class TestFrameStandIn : public QObject {
    Q_OBJECT
    StandIn standIn;

    // Reads one role down the top-level rows as text, so a whole list can be compared in a single
    // check. A row with no value for the role gives an empty string, which keeps positions aligned
    // with the rows.
    static QStringList column(const QAbstractItemModel& model, int role) {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row)
            out << model.data(model.index(row, 0), role).toString();
        return out;
    }

private slots:
    void initTestCase() {
        if (!standIn.available())
            QSKIP("no stand-in server");
    }

    // Checks the order and content of the rows first, then draws the same root in a window for the
    // picture.
    void sessionsOnTwoMachinesAreGroupedByMachine() {
        QTemporaryDir data;
        const StandIn::Account account = standIn.createAccount();
        const QString base = "/control/accounts/" + account.id;
        // The machine ids are chosen here, so the sessions below can name their machine without
        // reading a reply.
        standIn.control(
            "POST", base + "/machines",
            QJsonObject{{"id", "m-studio"}, {"metadata", QJsonObject{{"displayName", "Studio"}}}});
        standIn.control(
            "POST", base + "/machines",
            QJsonObject{{"id", "m-laptop"}, {"metadata", QJsonObject{{"displayName", "Laptop"}}}});
        // One folder on both machines: one project whose card holds both machines, in name order.
        const QJsonObject shared{{"path", "/home/me/shared"}, {"homeDir", "/home/me"}};
        standIn.control("POST", base + "/sessions",
                        QJsonObject{{"machineId", "m-studio"}, {"metadata", shared}});
        // The laptop's session is created second but expected first, so the check on names below
        // tells name order from creation order.
        standIn.control("POST", base + "/sessions",
                        QJsonObject{{"machineId", "m-laptop"}, {"metadata", shared}});
        // The address and the credentials go to disk before the root is built, as start() signs in
        // with what this directory holds.
        ServerAddress(data.path()).setServerUrl(standIn.url());
        // The coroutine is run to its end here; merely calling it would not ensure that the
        // credentials are written before the root starts.
        QCoro::waitFor(storeCredentials(data.path(), {account.token, account.secret}));

        // Locals are destroyed in reverse order, so the root goes before the status it points to
        // and before the temporary directory is removed.
        shell::RootStatus status;
        shell::ClientRoot root(data.path(), &status, TokenStorage::Backend::FileOnly);
        frame::SessionListModel model(&root.storage());
        // Attached while the model has yet to receive the account's sessions, so the insertions
        // and changes that follow sign-in are checked too. A broken model rule is reported as a
        // test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        root.start();
        QTRY_VERIFY_WITH_TIMEOUT(root.signedIn(), 10000);
        // Three rows are one project header and two sessions. The kinds below are compared without
        // waiting, so this line must hold first.
        QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 3, 10000);
        QCOMPARE(column(model, frame::SessionListModel::KindRole),
                 (QStringList{"project", "active", "active"}));
        // Polled separately from the row count, so names that reach the rows a little later still
        // pass. The empty first entry belongs to the project row, which has no machine.
        QTRY_COMPARE_WITH_TIMEOUT(column(model, frame::SessionListModel::MachineNameRole),
                                  (QStringList{"", "Laptop", "Studio"}), 10000);
        // The home folder is shortened: with homeDir "/home/me", the path "/home/me/shared" is
        // titled "~/shared".
        QCOMPARE(model.data(model.index(0), frame::SessionListModel::TitleRole).toString(),
                 QString("~/shared"));
        // Row 1 is the first session under the header. It has to show its machine because the card
        // holds sessions of two.
        QCOMPARE(model.data(model.index(1), frame::SessionListModel::ShowMachineRole).toBool(), true);

        // The window's frame over this root: the list in the sidebar, pictured for people to look at.
        FixedThemeSettings theme{QStringLiteral("light")};
        UiContext ui(theme);
        QQuickView view;
        QVERIFY(testing::showFrame(view, ui, &root, QSize(1280, 800)));
        QTRY_VERIFY(view.rootObject()->findChild<QObject*>("sidebar"));
        // Gives the scene time to settle, as grabWindow() takes whatever is drawn at that moment.
        QTest::qWait(500);
        QDir().mkpath(QDir::currentPath() + "/screenshots");
        QVERIFY(view.grabWindow().save(QDir::currentPath() + "/screenshots/frame-standin-1280.png"));
    }

    // On a wide window a session picked in the sidebar opens beside it, with its messages and the composer.
    void aSessionPickedInTheSidebarOpensBesideIt() {
        QTemporaryDir data;
        const StandIn::Account account = standIn.createAccount();
        const QString base = "/control/accounts/" + account.id;
        const QString id = standIn
                               .control("POST", base + "/sessions",
                                        QJsonObject{{"metadata", QJsonObject{{"path", "/home/me/parser"},
                                                                             {"homeDir", "/home/me"}}}})
                               .toObject()
                               .value("id")
                               .toString();
        // One message is seeded so that the count starts at 1 and the sent text can be recognised
        // as the second.
        standIn.control("POST", base + "/sessions/" + id + "/messages",
                        QJsonObject{{"records", QJsonArray{QJsonObject{{"text", "The parser is ready."}}}}});
        ServerAddress(data.path()).setServerUrl(standIn.url());
        QCoro::waitFor(storeCredentials(data.path(), {account.token, account.secret}));
        shell::RootStatus status;
        shell::ClientRoot root(data.path(), &status, TokenStorage::Backend::FileOnly);
        root.start();
        QTRY_VERIFY_WITH_TIMEOUT(root.signedIn(), 10000);

        FixedThemeSettings theme{QStringLiteral("light")};
        UiContext ui(theme);
        QQuickView view;
        QVERIFY(testing::showFrame(view, ui, &root, QSize(1280, 800)));
        // Rows appear only once the session has reached the list, so the row is awaited here and
        // its pointer fetched afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view.rootObject(), "sessionRow:" + id), 10000);
        QQuickItem* row = findItem(view.rootObject(), "sessionRow:" + id);
        // mouseClick takes window coordinates, so a point 40 across and 20 down inside the row is
        // mapped to the scene first.
        QTest::mouseClick(&view, Qt::LeftButton, {}, row->mapToScene(QPointF(40, 20)).toPoint());

        QTRY_VERIFY(findItem(view.rootObject(), "routePage:/session/" + id));
        QQuickItem* page = findItem(view.rootObject(), "routePage:/session/" + id);
        // The page item can exist before its screen does, so screenItem is awaited before it is
        // dereferenced.
        QTRY_VERIFY(page->property("screenItem").value<QObject*>());
        QObject* screen = page->property("screenItem").value<QObject*>();
        QCOMPARE(screen->objectName(), QString("sessionScreen"));
        QObject* model = screen->property("model").value<QObject*>();
        // The state and the count are polled on their own, since the screen can be there before
        // its messages have loaded.
        QTRY_COMPARE_WITH_TIMEOUT(model->property("state").toString(), QString("body"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(model->property("messageCount").toInt(), 1, 10000);
        QCOMPARE(model->property("subtitle").toString(), QString("~/parser"));
        // The sidebar stays beside it; the composer has the keyboard, and Enter sends what is typed there.
        QVERIFY(findItem(view.rootObject(), "sidebar")->isVisible());
        QQuickItem* field = findItem(view.rootObject(), "composerField");
        QVERIFY(field);
        // The composer carries the session's status line.
        auto* composer = screen->property("composer").value<QQuickItem*>();
        QVERIFY(composer);
        const QVariantMap line = composer->property("connectionStatus").toMap();
        QCOMPARE(line.value("text").toString(), QString("online"));
        // Compared as text, so the colour must keep exactly this form, capitals included.
        QCOMPARE(line.value("dotColor").toString(), QString("#34C759"));
        auto* area = field->property("textArea").value<QQuickItem*>();
        // Key events go to the item with active focus, so typing has to wait for it. No click is
        // made on the field: opening the session must be enough.
        QTRY_VERIFY(area->hasActiveFocus());
        // Going through a QByteArray leaves out the terminating null that a loop over the bare
        // literal would also send as a key.
        for (const char key : QByteArray("Ship it"))
            QTest::keyClick(&view, key);
        // What is typed in the full composer becomes the session's draft until it is sent.
        QCOMPARE(model->property("text").toString(), QString("Ship it"));
        // The model already holds all of "Ship it" while storage still has only "S". The first
        // letter is stored at once and later ones are not yet there, so no wait may come between
        // the typing and this line.
        QCOMPARE(root.storage().session(id)->draft, std::optional<QString>("S")); // blank to text: at once
        QTest::keyClick(&view, Qt::Key_Return);
        // The seeded message plus the one just sent make 2. The empty field and the cleared draft
        // are checked after this, once the sending has shown its result.
        QTRY_COMPARE_WITH_TIMEOUT(model->property("messageCount").toInt(), 2, 10000);
        QCOMPARE(area->property("text").toString(), QString());
        // A sent draft is removed altogether: nullopt is expected, not an empty string.
        QCOMPARE(root.storage().session(id)->draft, std::nullopt);
        QTest::qWait(400);
        QDir().mkpath(QDir::currentPath() + "/screenshots");
        QVERIFY(view.grabWindow().save(QDir::currentPath() + "/screenshots/frame-session-1280.png"));
        // With the experiments setting on, the composer's files button opens the session's files.
        QQuickItem* files = findItem(view.rootObject(), "fileViewerButton");
        QVERIFY(files);
        // The button exists before the setting is on but is hidden, so finding it proves nothing
        // and visibility has to be checked.
        QVERIFY(!files->isVisible());
        root.storage().setSetting("experiments", true);
        // Counts the frames that reach the screen, as a button can be visible before the layout
        // has moved it to its final place.
        QSignalSpy framesShown(&view, &QQuickWindow::frameSwapped);
        QTRY_VERIFY(files->isVisible());
        // The composer's button row lays the new button out before the next frame is drawn (the one after, as
        // one may have been on its way already).
        framesShown.clear();
        QTRY_VERIFY_WITH_TIMEOUT(framesShown.size() >= 2, 10000);
        // The centre is computed only now, after the layout; a position taken earlier could send
        // the click to another spot.
        QTest::mouseClick(&view, Qt::LeftButton, {},
                          files->mapToScene(QPointF(files->width() / 2, files->height() / 2)).toPoint());
        QTRY_VERIFY(findItem(view.rootObject(), "routePage:/session/" + id + "/files"));
    }

    // /new in the program holds the real composer; typing there and pressing Enter spawns a session on the
    // stand-in's machine, sends it the text and opens its route.
    void theNewSessionScreenStartsASessionFromTheComposer() {
        QTemporaryDir data;
        const StandIn::Account account = standIn.createAccount();
        const QString base = "/control/accounts/" + account.id;
        const QJsonObject machine =
            standIn
                .control(
                    "POST", base + "/machines",
                    QJsonObject{{"metadata", QJsonObject{{"host", "atlas.local"}, {"displayName", "Atlas"}}}})
                .toObject();
        const QString home = machine.value("root").toString();
        // Also guards the path check near the end: if no session matched, its path would read as
        // empty and equal an empty home.
        QVERIFY(!home.isEmpty());
        ServerAddress(data.path()).setServerUrl(standIn.url());
        QCoro::waitFor(storeCredentials(data.path(), {account.token, account.secret}));

        shell::RootStatus status;
        shell::ClientRoot root(data.path(), &status, TokenStorage::Backend::FileOnly);
        root.start();
        QTRY_VERIFY_WITH_TIMEOUT(root.signedIn(), 10000);

        FixedThemeSettings theme{QStringLiteral("light")};
        UiContext ui(theme);
        QQuickView view;
        QVERIFY(testing::showFrame(view, ui, &root, QSize(1200, 800)));

        root.navigator().push(QStringLiteral("/new"));
        QQuickItem* composer = nullptr;
        // The macro evaluates its expression repeatedly, so the assignment inside it leaves the
        // found item in composer. The extra parentheses mark the assignment as intended.
        QTRY_VERIFY((composer = view.rootObject()->findChild<QQuickItem*>("newSessionComposer")));
        // Only the start is compared because the QML engine adds a generated suffix to the class
        // names of QML types.
        QVERIFY2(QByteArray(composer->metaObject()->className()).startsWith("AgentInput"),
                 composer->metaObject()->className());
        // The machine has to arrive from the server and be selected first; Enter must not be
        // pressed before the composer knows where to start the session.
        QTRY_COMPARE_WITH_TIMEOUT(composer->property("machineName").toString(), QString("Atlas"), 30000);
        // The machine's home, which the folder chip shows as "~".
        QTRY_COMPARE(composer->property("currentPath").toString(), QString("~"));
        auto* field = composer->findChild<QQuickItem*>("composerField");
        QVERIFY(field);
        auto* textArea = field->property("textArea").value<QQuickItem*>();
        QVERIFY(textArea);
        QTRY_VERIFY2(textArea->hasActiveFocus(), "the composer takes the keyboard when /new opens");

        const QString message = QStringLiteral("Write the README");
        for (const QChar c : message)
            QTest::keyClick(&view, c.toLatin1());
        // The keys are handled before Enter is sent, so the whole text is known to be in the
        // composer when the session starts.
        QTRY_COMPARE(composer->property("text").toString(), message);
        QTest::qWait(300);
        QDir().mkpath(QDir::currentPath() + "/screenshots");
        QVERIFY(view.grabWindow().save(QDir::currentPath() + "/screenshots/new-session-standin-1200.png"));

        QTest::keyClick(&view, Qt::Key_Return);
        // Spawning runs through the server and the companion, so the route may change long after
        // the key press.
        QTRY_VERIFY_WITH_TIMEOUT(root.navigator().currentPath().startsWith("/session/"), 20000);
        // Drops the nine characters of the prefix: "/session/abc" leaves "abc".
        const QString sessionId = root.navigator().currentPath().mid(QStringLiteral("/session/").size());
        QVERIFY(!sessionId.isEmpty());
        // The new-session screen must be gone, not just covered by the session's page.
        QTRY_VERIFY(!view.rootObject()->findChild<QQuickItem*>("newSessionComposer"));
        QTRY_VERIFY(findItem(view.rootObject(), "routePage:/session/" + sessionId));
        QQuickItem* page = findItem(view.rootObject(), "routePage:/session/" + sessionId);
        QTRY_VERIFY(page->property("screenItem").value<QObject*>());
        QCOMPARE(page->property("screenItem").value<QObject*>()->objectName(), QString("sessionScreen"));

        // The companion runs the session in the chosen folder and got the first message.
        const auto companionSessions = [&] {
            return standIn.control("GET", base + "/state")
                .toObject()
                .value("companion")
                .toObject()
                .value("sessions")
                .toArray();
        };
        QJsonObject spawned;
        // If no id matches, spawned stays an empty object and the path check fails.
        for (const QJsonValue& session : companionSessions())
            if (session.toObject().value("id").toString() == sessionId)
                spawned = session.toObject();
        QCOMPARE(spawned.value("path").toString(), home);
        // Looks for the text anywhere in the sessions' JSON. This works because the message has no
        // characters that JSON would escape.
        QTRY_VERIFY_WITH_TIMEOUT(QJsonDocument(companionSessions()).toJson().contains(message.toUtf8()),
                                 10000);
        QTest::qWait(300);
        QVERIFY(view.grabWindow().save(QDir::currentPath() + "/screenshots/new-session-started-1200.png"));
    }

    // Only the server address is written, so the root starts with no account to sign in to.
    void anAccountCreatedFromTheWelcomeScreenSignsIn() {
        QTemporaryDir data;
        ServerAddress(data.path()).setServerUrl(standIn.url());
        shell::RootStatus status;
        shell::ClientRoot root(data.path(), &status, TokenStorage::Backend::FileOnly);
        root.start();
        // Being signed out means something only once starting has ended; before that it could just
        // be a sign-in still under way.
        QTRY_VERIFY(!root.starting());
        QVERIFY(!root.signedIn());
        QCOMPARE(root.customServer(),
                 QUrl(standIn.url()).host() + ":" + QString::number(QUrl(standIn.url()).port()));
        root.createAccount();
        // Checked without waiting: the flag must be up by the time createAccount() returns, as the
        // second call relies on it.
        QVERIFY(root.creatingAccount());
        root.createAccount(); // a second press is ignored
        QTRY_VERIFY_WITH_TIMEOUT(!root.creatingAccount(), 10000);
        // No wait here: the account must already be signed in when the creating flag drops.
        QVERIFY(root.signedIn());
        QTRY_COMPARE_WITH_TIMEOUT(root.storage().socketStatus(), QString("connected"), 10000);
    }
};

// Q_OBJECT is used in a .cpp file, so the generated moc code has to be included below, after the
// class.
QTEST_MAIN(TestFrameStandIn)
#include "test_frame_standin.moc"
