#include "../find_item.h"
#include "app/client_root.h"
#include "app/shell_window.h"
#include "connection/server_address.h"
#include "demo_seed.h"
#include "files/file_paths.h"
#include "frame/navigator.h"
#include "frame/route_table.h"
#include "quick_test_gate.h"
#include "rooms/rooms_client.h"
#include "standin.h"
#include "store/key_value_store.h"
#include "store/persistence.h"
#include "store/storage.h"
#include "stored_credentials.h"
#include "sync/sharing.h"
#include "sync/sync.h"
#include "tasks/task_list.h"

#include <QCoroTask>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QNetworkReply>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;
using tandry::testing::findItem;
using tandry::testing::StandIn;

namespace {

// Every warning printed while the walk runs (Qt's harmless notes aside), with the route on screen then.
QMutex gateMutex;
// Guarded, like gateWhere, by gateMutex: Qt calls a message handler on whichever thread logs, so a
// line can arrive while the test's own thread changes the label or takes the list.
QStringList gateWarnings;
QString gateWhere;
// Stays null when initTestCase skips, which tells cleanupTestCase that there is no handler to put
// back.
QtMessageHandler gatePrevious = nullptr;

void gateMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if ((type == QtWarningMsg || type == QtCriticalMsg) && !testing::isHarmlessWarning(message)) {
        const QMutexLocker lock(&gateMutex);
        // The two-argument arg() fills both markers in one pass, so a percent escape inside the
        // route, such as the %20 in the /new path, is not read as a place marker.
        gateWarnings << QStringLiteral("%1: %2").arg(gateWhere, message);
    }
    // The lock ended with the block above, so the previous handler writes its output without
    // holding up setGateWhere or takeGateWarnings.
    gatePrevious(type, context, message);
}

void setGateWhere(const QString& where) {
    const QMutexLocker lock(&gateMutex);
    gateWhere = where;
}

QStringList takeGateWarnings() {
    const QMutexLocker lock(&gateMutex);
    // The list is read and emptied under one lock: a line logged meanwhile lands either in the
    // returned list or in the fresh one, and a second call returns only what came after the first.
    return std::exchange(gateWarnings, {});
}

// What the stand-in account holds for the routes that name something: each route opens on real content.
struct Seed {
    QString accountId;
    QString apiSession;  // "Fix the flaky login test", with tool calls and a changed file
    QString docsSession; // "Write the setup guide", waiting for a permission answer
    QString apiTitle;    // what the lists and headers call them: their summaries
    QString docsTitle;
    QString permissionId;
    QString bashMessage;
    QString machineId;
    QString artifactId;
    QString taskId;
    QString roomsAgentId;
    QString roomsChannelId;
    // Chosen by the walk, not handed out by a store; it also fills the id in the
    // /agents/configs/<id> path.
    QString chatThreadId;
    QString friendId;
    QString shareToken;
    QString textId;
    QString terminalKey;
};

// One route of the table as the walk opens it: the path with its values, a text its screen must show (the
// content, not an empty or not-found state), and the path it ends on when the screen moves on by itself.
struct Visit {
    QString path;
    // Empty means that no text is looked for.
    QString shows;
    // Empty means the route stays on `path`; "?" accepts whatever path the screen goes on to.
    QString endsOn;
};

// Uses the URL alphabet and drops the padding, so the result can stand in a query or a fragment
// unescaped: 32 bytes give 43 characters instead of 44 with a closing "=".
QString base64Url(const QByteArray& bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Every route of the table, by its pattern.
QMap<QString, Visit> visits(const Seed& s) {
    const QString api = "/session/" + s.apiSession;
    const QString name = s.apiTitle;
    // The keys must match the patterns in routeTable() letter for letter: everyRoute fails before
    // it walks when one is missing here, while an extra key is never looked up. Free text in a
    // query is percent-encoded; the file path goes through encodePathParameter first and is
    // percent-encoded after that, so whatever characters the first step yields survive the query.
    return {
        {"/", {"/", name, {}}},
        {"/session/<id>", {api, QStringLiteral("All 12 tests pass now"), {}}},
        {"/session/<id>/message/<messageId>",
         {api + "/message/" + s.bashMessage, QStringLiteral("npm test"), {}}},
        {"/session/<id>/info", {api + "/info", name, {}}},
        {"/session/<id>/files", {api + "/files", QStringLiteral("login.test.js"), {}}},
        {"/session/<id>/file",
         {api + "/file?path=" + QUrl::toPercentEncoding(encodePathParameter("test/login.test.js")),
          QStringLiteral("await tokenStored();"),
          {}}},
        {"/session/join",
         {"/session/join?t=" + QUrl::toPercentEncoding(s.shareToken) + "#k=" + base64Url(QByteArray(32, 5)),
          QStringLiteral("Ada"), QStringLiteral("/session/join")}},
        {"/session/recent", {"/session/recent", name, {}}},
        {"/new",
         {"/new?prompt=" + QUrl::toPercentEncoding("Look at the login test"), QStringLiteral("Studio"), {}}},
        {"/new/pick/machine", {"/new/pick/machine?selectedId=" + s.machineId, QStringLiteral("Studio"), {}}},
        {"/new/pick/path", {"/new/pick/path?machineId=" + s.machineId, QStringLiteral("projects"), {}}},
        {"/machine/<id>", {"/machine/" + s.machineId, QStringLiteral("Studio"), {}}},
        {"/live-action",
         {"/live-action?sid=" + s.docsSession + "&pid=" + s.permissionId + "&do=allow", s.docsTitle,
          "/session/" + s.docsSession}},
        {"/voice", {"/voice", QString(), QStringLiteral("?")}},
        {"/text-selection", {"/text-selection?textId=" + s.textId, QStringLiteral("selectable words"), {}}},
        {"/changelog", {"/changelog", QString(), {}}},
        {"/settings", {"/settings", QString(), {}}},
        {"/settings/account", {"/settings/account", QString(), {}}},
        {"/settings/appearance", {"/settings/appearance", QString(), {}}},
        {"/settings/features", {"/settings/features", QString(), {}}},
        {"/settings/language", {"/settings/language", QString(), {}}},
        {"/settings/usage", {"/settings/usage", QString(), {}}},
        {"/settings/voice", {"/settings/voice", QString(), {}}},
        {"/settings/voice/language", {"/settings/voice/language", QString(), {}}},
        {"/settings/voice/select", {"/settings/voice/select", QString(), {}}},
        {"/settings/connect/claude", {"/settings/connect/claude", QString(), {}}},
        {"/settings/connect/qwen", {"/settings/connect/qwen", QString(), {}}},
        {"/settings/connect/gemini", {"/settings/connect/gemini", QString(), {}}},
        {"/settings/connect/tui", {"/settings/connect/tui", QString(), {}}},
        {"/settings/connect/openclaw", {"/settings/connect/openclaw", QString(), {}}},
        {"/callback", {"/callback?error=access_denied", QString(), {}}},
        // Hands the code on to the server's own address (caught below) and goes back.
        {"/v1/connect/github/callback", {"/v1/connect/github/callback?code=walk&state=walk", QString(), "/"}},
        {"/restore", {"/restore", QString(), {}}},
        {"/restore/manual", {"/restore/manual", QString(), {}}},
        {"/server", {"/server", QString(), {}}},
        {"/link-device", {"/link-device", QString(), {}}},
        {"/terminal", {"/terminal?" + s.terminalKey, s.terminalKey.left(12), {}}},
        {"/terminal/connect", {"/terminal/connect#key=" + s.terminalKey, s.terminalKey.left(12), {}}},
        {"/friends", {"/friends", QStringLiteral("Grace"), {}}},
        {"/friends/search", {"/friends/search", QString(), {}}},
        {"/user/<id>", {"/user/" + s.friendId, QStringLiteral("Grace"), {}}},
        {"/rooms", {"/rooms?channelId=" + s.roomsChannelId, QStringLiteral("release"), {}}},
        {"/rooms/search", {"/rooms/search", QString(), {}}},
        {"/rooms/audit", {"/rooms/audit", QString(), {}}},
        {"/rooms/automations", {"/rooms/automations", QString(), {}}},
        {"/rooms/teams", {"/rooms/teams", QString(), {}}},
        {"/rooms/new", {"/rooms/new", QString(), {}}},
        {"/rooms/edit", {"/rooms/edit?agentId=" + s.roomsAgentId, QStringLiteral("Reviewer"), {}}},
        {"/rooms/new-channel", {"/rooms/new-channel", QStringLiteral("Reviewer"), {}}},
        {"/rooms/edit-channel",
         {"/rooms/edit-channel?channelId=" + s.roomsChannelId, QStringLiteral("Reviewer"), {}}},
        {"/rooms/profile", {"/rooms/profile", QString(), {}}},
        {"/agents", {"/agents", QString(), {}}},
        {"/agents/chat",
         {"/agents/chat?threadId=" + s.chatThreadId + "&machineId=" + s.machineId,
          QStringLiteral("Which tests are flaky?"),
          {}}},
        // Give their place to the agents list.
        {"/agents/configs/new", {"/agents/configs/new", QString(), QStringLiteral("/agents")}},
        {"/agents/configs/<id>", {"/agents/configs/" + s.chatThreadId, QString(), QStringLiteral("/agents")}},
        {"/artifacts", {"/artifacts", QStringLiteral("Release checklist"), {}}},
        {"/artifacts/<id>", {"/artifacts/" + s.artifactId, QStringLiteral("Tag the release"), {}}},
        {"/artifacts/new", {"/artifacts/new", QString(), {}}},
        {"/artifacts/edit/<id>",
         {"/artifacts/edit/" + s.artifactId, QStringLiteral("Release checklist"), {}}},
        {"/tand", {"/tand", QStringLiteral("Renew the passport"), {}}},
        {"/tand/new", {"/tand/new", QString(), {}}},
        {"/tand/view", {"/tand/view?id=" + s.taskId, QStringLiteral("Renew the passport"), {}}},
        {"/dev", {"/dev", QString(), {}}},
        {"/dev/logs", {"/dev/logs", QString(), {}}},
        {"/dev/tests", {"/dev/tests", QString(), {}}},
        {"/dev/device-info", {"/dev/device-info", QString(), {}}},
        {"/dev/colors", {"/dev/colors", QString(), {}}},
        {"/dev/typography", {"/dev/typography", QString(), {}}},
        {"/dev/list-demo", {"/dev/list-demo", QString(), {}}},
        {"/dev/tools2", {"/dev/tools2", QString(), {}}},
        {"/dev/shimmer-demo", {"/dev/shimmer-demo", QString(), {}}},
        {"/dev/multi-text-input", {"/dev/multi-text-input", QString(), {}}},
        {"/dev/inverted-list", {"/dev/inverted-list", QString(), {}}},
        {"/dev/input-styles", {"/dev/input-styles", QString(), {}}},
        {"/dev/messages-demo", {"/dev/messages-demo", QString(), {}}},
        {"/dev/modal-demo", {"/dev/modal-demo", QString(), {}}},
        {"/dev/qr-test", {"/dev/qr-test", QString(), {}}},
        {"/dev/todo-demo", {"/dev/todo-demo", QString(), {}}},
        {"/dev/build-constants", {"/dev/build-constants", QString(), {}}},
        {"/dev/styles-demo", {"/dev/styles-demo", QString(), {}}},
    };
}

// The first item at or below `item` that a person sees and whose text holds `text`.
QQuickItem* shownText(QQuickItem* item, const QString& text) {
    // isVisible() already takes the parents into account, but opacity() is the item's own value: a
    // label inside a fully transparent parent still reads 1. Stopping at the parent is what keeps
    // such a label out. The null test lets the walk pass topPage() straight in while no page is
    // up.
    if (!item || !item->isVisible() || item->opacity() == 0)
        return nullptr;
    // Any item with a string property of this name counts, be it a label, a button or a field. An
    // item without one gives an invalid QVariant, which fails the type test, and the search goes
    // on to its children.
    const QVariant value = item->property("text");
    if (value.typeId() == QMetaType::QString && value.toString().contains(text))
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = shownText(child, text))
            return found;
    return nullptr;
}

} // namespace

// Every route of the route table opened in the program's own window, its menu bar included, light and dark,
// over an account of the stand-in that has something for each route to show: a screen that prints a warning
// fails the walk, wherever the warning comes from. One window per theme (a test each); each screen is
// pictured at the smallest window and a large one, under screenshots/route-<theme>-<size>-<route>.png.
class TestRouteWalk : public QObject {
    Q_OBJECT
    StandIn standIn;
    // Built once and lent by reference to the window of each theme, so it has to outlive them
    // both.
    std::unique_ptr<shell::ApplicationContext> context;
    QList<QUrl> opened; // what the screens asked the desktop to open

    // Sends one side of a friendship, as the owner of `fromToken`. True only if the server
    // answered within 5 seconds without an error; a refused request and a timeout both give false.
    bool befriend(const QString& fromToken, const QString& toId) {
        QNetworkRequest request(QUrl(standIn.url() + "/v1/friends/add"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("Authorization", "Bearer " + fromToken.toUtf8());
        QNetworkReply* reply =
            standIn.network()->post(request, QJsonDocument(QJsonObject{{"uid", toId}}).toJson());
        // Waiting this way keeps the event loop turning, which the reply needs in order to finish
        // at all.
        const bool done = QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000);
        const bool ok = done && reply->error() == QNetworkReply::NoError;
        // Reached on a timeout too, so the reply is freed either way; its error has been read into
        // `ok` by then.
        reply->deleteLater();
        return ok;
    }

public slots:
    // The screens' calls to open a page in the browser land here instead.
    void openUrl(const QUrl& url) { opened << url; }

private slots:
    void initTestCase() {
        // A skip in initTestCase keeps Qt Test from running the walk at all, and it comes before
        // any handler is installed.
        if (!standIn.available())
            QSKIP("no stand-in server");
        context = shell::buildApplicationContext();
        // Qt finds the handler by its name at run time, so openUrl has to stay a slot that takes
        // one QUrl; the compiler would not notice a renamed one. The check of the GitHub return in
        // everyRoute reads what lands there.
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(scheme, this, "openUrl");
        // Installed last, so what building the context prints is not counted against the walk.
        gatePrevious = qInstallMessageHandler(gateMessage);
    }

    void cleanupTestCase() {
        if (gatePrevious)
            qInstallMessageHandler(gatePrevious);
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(scheme);
    }

    // Each row runs everyRoute from the start, with its own account, data folder and window. The
    // string sets the theme and also goes into the names of the pictures.
    void everyRoute_data() {
        QTest::addColumn<QString>("theme");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }

    void everyRoute() {
        QFETCH(QString, theme);
        QElapsedTimer took;
        took.start();
        setGateWhere("seeding");
        Seed seed;
        const QJsonObject account = testing::seedDemoAccount(QStringLiteral(TANDRY_DEMO_SCRIPT));
        // A seeding that failed is recognised by its empty token, and the test stops here instead
        // of running into the sign-in timeout further down.
        QVERIFY2(!account.value("token").toString().isEmpty(), "the demo seeds its account");
        seed.accountId = account.value("accountId").toString();
        const QString accountPath = "/control/accounts/" + seed.accountId;
        const StandIn::Account grace = standIn.createAccount();
        standIn.control("PUT", "/control/accounts/" + grace.id + "/profile",
                        QJsonObject{{"firstName", "Grace"},
                                    {"lastName", "Hopper"},
                                    {"username", "grace" + grace.id.left(6)}});
        // Each request carries the token of one party only, so the friendship is asked for from
        // both sides before the client is started.
        QVERIFY(befriend(grace.token, seed.accountId));
        QVERIFY(befriend(account.value("token").toString(), grace.id));
        seed.friendId = grace.id;
        // /terminal takes this key as its whole query and /terminal/connect takes it in the
        // fragment; both visits look for just its first 12 characters on the screen.
        seed.terminalKey = base64Url(QByteArray(32, 9));

        // Declared before the root, so the folder is removed only after the root that works in it
        // is gone. The server address, the credentials and the text to select are all written
        // before the root opens the folder, because start() is expected to find them there.
        QTemporaryDir data;
        ServerAddress(data.path()).setServerUrl(standIn.url());
        QCoro::waitFor(testing::storeCredentials(
            data.path(), {account.value("token").toString(), account.value("secret").toString()}));
        {
            // The inner block ends this store before the root opens the same folder; only the
            // text's id is carried out of it.
            KeyValueStore values(data.path(), QStringLiteral("default"));
            seed.textId =
                Persistence(values).storeTempText(QStringLiteral("A few selectable words to copy."));
        }
        shell::RootStatus status;
        shell::ClientRoot root(data.path(), &status, TokenStorage::Backend::FileOnly);
        root.start();
        QTRY_VERIFY_WITH_TIMEOUT(root.signedIn(), 10000);
        Storage& storage = root.storage();
        // The cast is dereferenced unchecked, so syncObject() must be a Sync by now; that is why
        // this comes after the wait for the sign-in.
        Sync& sync = *qobject_cast<Sync*>(root.syncObject());
        // These settings are switched on before the window exists, so its menus and screens come
        // up with them in force.
        storage.setSetting(QStringLiteral("roomsEnabled"), true);
        storage.setSetting(QStringLiteral("experiments"), true);
        storage.setLocalSetting(QStringLiteral("commandPaletteEnabled"), true);
        QTRY_COMPARE_WITH_TIMEOUT(storage.state().sessions.size(), 2, 10000);
        for (const auto& session : storage.state().sessions) {
            const QJsonObject metadata = session.metadata.value_or(QJsonObject());
            // With exactly two sessions, whatever is not the login one must be the docs one. A
            // third session in the demo script would overwrite the docs values, depending on the
            // order of the list.
            const bool api = metadata.value("name").toString() == "Fix the flaky login test";
            (api ? seed.apiSession : seed.docsSession) = session.id();
            (api ? seed.apiTitle : seed.docsTitle) =
                metadata.value("summary").toObject().value("text").toString();
        }
        // An empty title would reach the walk as an empty `shows`, which means no text to look
        // for, and the check of the home screen would pass without having looked at anything.
        QVERIFY(!seed.apiTitle.isEmpty() && !seed.docsTitle.isEmpty());
        // Written out, not looked up, so it has to stay in step with the request that the docs
        // session of the demo script is waiting on.
        seed.permissionId = QStringLiteral("call-2");
        QTRY_VERIFY_WITH_TIMEOUT(!storage.state().machines.isEmpty(), 10000);
        seed.machineId = storage.state().machines.keys().value(0);
        QTRY_VERIFY_WITH_TIMEOUT(storage.state().friends.size() == 1, 10000);

        // The session's test file changed on the user's computer: the file screen shows its diff.
        standIn.control(
            "POST", accountPath + "/sessions/" + seed.apiSession + "/files",
            QJsonObject{{"files", QJsonObject{{"test/login.test.js",
                                               "const token = await login();\nawait tokenStored();\n"
                                               "expect(readToken()).toBe(token);\n"}}}});
        QCoro::waitFor(sync.rereadSessionMessages(seed.apiSession));
        // The pointer is tested first because there may be no messages for the session yet; the
        // count then waits until enough of the conversation is in to search it for the Bash call.
        QTRY_VERIFY_WITH_TIMEOUT(storage.sessionMessages(seed.apiSession) &&
                                     storage.sessionMessages(seed.apiSession)->messages.size() >= 9,
                                 10000);
        // The reference is used only in the loop right below, with no waiting in between, so no
        // event handled on this thread can change the list under it.
        const MessageList& messages = storage.sessionMessages(seed.apiSession)->messages;
        // The loop does not stop at a match, so the last Bash call wins; it is the one whose
        // screen must show "npm test".
        for (qsizetype row = 0; row < messages.size(); ++row)
            if (messages.at(row)->tool && messages.at(row)->tool->name == QStringLiteral("Bash"))
                seed.bashMessage = messages.at(row)->id;
        QVERIFY(!seed.bashMessage.isEmpty());

        // Both texts are looked for later: the title on the artifacts list and in the editor, the
        // first line of the body on the artifact's own screen.
        ArtifactContent artifact;
        artifact.title = QStringLiteral("Release checklist");
        artifact.body = QStringLiteral("- Tag the release\n- Write the notes");
        seed.artifactId = QCoro::waitFor(sync.createArtifact(artifact));
        QVERIFY(!seed.artifactId.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(storage.state().todosLoaded, 10000);
        seed.taskId =
            QCoro::waitFor(tasks::TaskList(sync).addTodo(tasks::NewTodo::titled("Renew the passport")));
        QVERIFY(!seed.taskId.isEmpty());
        seed.shareToken = QCoro::waitFor(sessionShareCreate(sync, seed.apiSession)).value("token").toString();
        QVERIFY(!seed.shareToken.isEmpty());

        RoomsStorage& rooms = qobject_cast<RoomsClient*>(root.roomsObject())->storage();
        // The agent is made before the channel, which takes the agent's id as its member. The same
        // name, "Reviewer", is then expected on the agent's editor and on both channel forms.
        seed.roomsAgentId =
            rooms.createAgent({{"name", "Reviewer"}, {"gatewayType", "tui"}, {"machineId", seed.machineId}})
                .value("id")
                .toString();
        seed.roomsChannelId =
            rooms.createChannel(QStringLiteral("release"), {seed.roomsAgentId}).value("id").toString();
        QVERIFY(!seed.roomsChannelId.isEmpty());
        seed.chatThreadId = QStringLiteral("walk-thread");
        rooms.appendMessagesToThread(
            seed.chatThreadId, seed.machineId,
            {QJsonObject{
                 {"id", "m1"}, {"role", "user"}, {"content", "Which tests are flaky?"}, {"createdAt", 1}},
             QJsonObject{{"id", "m2"},
                         {"role", "assistant"},
                         {"content", "Only the login test."},
                         {"createdAt", 2}}});
        // restart() returns the time so far and sets the timer back to zero, so the figure printed
        // at the end leaves the seeding out.
        qInfo("seeded in %lld ms", took.restart());

        // The program's window, at its smallest.
        const QSize small(800, 600), large(1440, 900);
        // Constructed before the shell, which receives it by reference, and so destroyed after it.
        FixedThemeSettings themeSettings{theme};
        shell::ShellWindow shell(*context, themeSettings, status);
        // Set before create(), so the window comes up around a client that is already signed in
        // and filled.
        shell.setClient(&root);
        setGateWhere("the window");
        QVERIFY(shell.create());
        QQuickWindow* window = shell.mainWindow();
        window->resize(small);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // A resize is only a request to the window system, so the size is waited for. Each turn of
        // the walk starts from this size and has to return to it.
        QTRY_COMPARE(window->size(), small);
        QQuickItem* router = nullptr;
        // The assignment inside the condition is meant: the macro repeats it until the item
        // exists, and `router` then holds the item found.
        QTRY_VERIFY((router = findItem(window->contentItem(), "router")));
        frame::Navigator& nav = root.navigator();
        const QString shots = QDir::currentPath() + "/screenshots";
        QDir().mkpath(shots);
        // Gives the router's current item only if its name fits the navigator's path, for example
        // "routePage:/settings" while on /settings. While the two disagree the result is null, so
        // the waits below ask again each time instead of keeping a pointer to a page that may be
        // replaced.
        const auto topPage = [&]() -> QQuickItem* {
            QQuickItem* page = router->property("currentItem").value<QQuickItem*>();
            return page && page->objectName() == "routePage:" + nav.currentPath() ? page : nullptr;
        };
        // A page counts as up when it belongs to the current path, the router is no longer busy
        // and its screen item has been created. Without all three, a picture could catch a
        // transition or an empty page.
        const auto still = [&] {
            QQuickItem* page = topPage();
            return page && !router->property("busy").toBool() &&
                   page->property("screenItem").value<QObject*>() != nullptr;
        };

        // Built only now because the paths are put together from the Seed's values on the spot; a
        // field set later would not reach them.
        const QMap<QString, Visit> table = visits(seed);
        QStringList missing;
        // A route added to the table without a visit is named here. Without this pass,
        // table.value() would hand the walk an empty Visit for it, with an empty path to push.
        for (const frame::Route& route : frame::routeTable())
            if (!table.contains(route.pattern))
                missing << route.pattern;
        QVERIFY2(missing.isEmpty(), qPrintable("routes the walk does not open: " + missing.join(", ")));

        QStringList faults;
        for (const frame::Route& route : frame::routeTable()) {
            const Visit& visit = table.value(route.pattern);
            // The label stays in force until the next turn of the loop, so a warning printed while
            // the page closes on the way home still carries its route.
            setGateWhere(visit.path);
            // Home is already at the bottom of the stack; pushing it again would only lay a second
            // one on top.
            if (visit.path != u"/")
                nav.push(visit.path);
            // /settings is thus expected to end on itself, the GitHub return on "/", and /voice on
            // any path.
            const QString endsOn = visit.endsOn.isEmpty() ? visit.path : visit.endsOn;
            // "?": wherever the screen goes on to.
            if (!QTest::qWaitFor([&] { return (endsOn == u"?" || nav.currentPath() == endsOn) && still(); },
                                 10000)) {
                faults << visit.path + ": the screen did not come up (on " + nav.currentPath() + ")";
                // One broken screen does not cost the rest: the walk goes home and carries on with
                // the next route. If no page settles within 5 seconds it gives up, but the break
                // leaves only the loop, so the faults found so far are still reported.
                nav.popToHome();
                if (!QTest::qWaitFor(still, 5000))
                    break;
                continue;
            }
            // still() was true a moment ago and no events have run since, so this cannot be null.
            QQuickItem* page = topPage();
            // Only a route that stays put can be held against its own table entry: a screen that
            // moves on leaves another route's page on top, with that page's screen name.
            if (endsOn == visit.path) {
                const QVariantMap entry = page->property("entry").toMap();
                if (entry.value("screen").toString() != route.screen ||
                    !page->property("failure").toString().isEmpty())
                    faults << visit.path + ": shows " + entry.value("screen").toString() + " " +
                                  page->property("failure").toString();
            }
            // The text gets a wait of its own, because a page can be up before its content has
            // arrived. The page is fetched anew on each try.
            if (!visit.shows.isEmpty() &&
                !QTest::qWaitFor([&] { return shownText(topPage(), visit.shows) != nullptr; }, 10000))
                faults << visit.path + ": never shows \"" + visit.shows + "\"";
            // "/session/<id>/info" becomes "/session/id/info", then "-session-id-info", and
            // without its first character "session-id-info"; the light picture at the small size
            // is route-light-800-session-id-info.png. "/" ends up empty and is called "home".
            const QString name = QString(route.pattern).remove(u'<').remove(u'>').replace(u'/', u'-').mid(1);
            const auto shoot = [&](QSize size) {
                QTest::qWait(50); // what the screen puts off to the next turns of the event loop
                const QString file = QStringLiteral("%1/route-%2-%3-%4.png")
                                         .arg(shots, theme, QString::number(size.width()),
                                              name.isEmpty() ? QStringLiteral("home") : name);
                // A picture that cannot be written is noted as a fault and does not stop the walk.
                if (!window->grabWindow().save(file))
                    faults << "could not save " + file;
            };
            shoot(small);
            window->resize(large);
            // Where the display cannot give the window 1440 by 900, the large picture is left out
            // without a fault. Failing to get back to 800 by 600 does count as one, since the next
            // route's first picture is taken at that size.
            if (QTest::qWaitFor([&] { return window->size() == large; }, 5000))
                shoot(large);
            window->resize(small);
            if (!QTest::qWaitFor([&] { return window->size() == small; }, 5000))
                faults << visit.path + ": the window did not come back to its smallest";
            nav.popToHome();
            // The next push needs home alone on the stack and at rest; otherwise it would open on
            // top of a leftover page or in the middle of a transition.
            if (!QTest::qWaitFor([&] { return nav.depth() == 1 && still(); }, 10000))
                faults << visit.path + ": home did not come back";
        }
        setGateWhere("the end");
        qInfo("walked %zu routes in %lld ms", frame::routeTable().size(), took.elapsed());
        // The GitHub return went to the server's own address, not to the browser's page.
        QVERIFY(std::any_of(opened.cbegin(), opened.cend(), [&](const QUrl& url) {
            // Only the start is compared, which leaves room for the query that carries the code
            // and the state.
            return url.toString().startsWith(standIn.url() + "/v1/connect/github/callback");
        }));
        // Taken and printed before the two checks below, because QVERIFY2 returns from the test at
        // the first one that fails. When there are both faults and warnings, the failure message
        // counts the faults and the warnings appear in the listing alone.
        const QStringList warnings = takeGateWarnings();
        // Listed line by line: Qt Test cuts a long failure message short.
        for (const QString& line : faults + warnings)
            qInfo("%s", qPrintable(line));
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, listed above").arg(faults.size())));
        QVERIFY2(
            warnings.isEmpty(),
            qPrintable(
                QStringLiteral("%1 warnings, listed above; each is a fault to mend").arg(warnings.size())));
    }
};

// Supplies main(). The moc output is included after it because the class with Q_OBJECT is declared
// in this source file and not in a header.
QTEST_MAIN(TestRouteWalk)
#include "test_route_walk.moc"
