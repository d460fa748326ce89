/*
 * Holds the client's routes and resolves a path to one of them. The table is built on first use
 * and then stays unchanged, so a match can point straight into it. matchRoute cuts the fragment
 * and the query off the path, splits the rest into segments and compares them with each pattern,
 * split by the same helper. The match with literal segments earliest wins, and its parameters are
 * then completed from the query and the fragment. screenFor is a separate step after matching that
 * swaps in a placeholder when the route's QML file is not among the resources.
 */
#include "frame/route_table.h"

#include <QFile>
#include <QUrlQuery>

namespace tandry::frame {

namespace {

// Used by the rows below and reduced to two flags by route(): Hidden gives headerShown false,
// FromScreen gives titleFromScreen true. Untitled and Titled set the same flags, so in the
// finished Route they differ just by whether the row passes a title.
enum class Header { Hidden, Untitled, Titled, FromScreen };

// Fills one row, so that the table can be written as a list of calls. backKey and back are a pair,
// a translation key and its English text, so a row that overrides one has to override the other:
// "/settings" passes "common.home" together with "Home".
Route route(const QString& pattern, const QString& screen, Header header, const QString& titleKey,
            const QString& title, Presentation presentation,
            const QString& backKey = QStringLiteral("common.back"),
            const QString& back = QStringLiteral("Back")) {
    Route r;
    r.pattern = pattern;
    // The screen comes as folder and file name without the extension: "Frame/HomeScreen" becomes
    // "qrc:/qt/qml/Tandry/Frame/HomeScreen.qml". screenFor relies on the "qrc" at the start.
    r.screen = QStringLiteral("qrc:/qt/qml/Tandry/") + screen + QStringLiteral(".qml");
    r.headerShown = header != Header::Hidden;
    // The key may be empty while the title is not, as in the "/new/pick/path" row with "Select
    // Path"; such a title has no translation key to look up.
    r.titleKey = titleKey;
    r.title = title;
    r.titleFromScreen = header == Header::FromScreen;
    r.backKey = backKey;
    r.back = back;
    r.presentation = presentation;
    return r;
}

// The name of a dynamic segment is the key under which its value appears in the match's
// parameters, so renaming "<id>" in a pattern changes what a screen has to read. Two rows may
// share a screen: "/agents/configs/new" and "/agents/configs/<id>" both draw AgentConfigScreen,
// and just the second supplies an id from the path.
std::vector<Route> buildTable() {
    // A literal row may stand after a dynamic one that also fits, as "/session/recent" does after
    // "/session/<id>", because matchRoute ranks by shape. Order decides between patterns of equal
    // shape, where the earlier row is kept.
    return {
        route(QStringLiteral("/"), QStringLiteral("Frame/HomeScreen"), Header::Hidden, {}, {},
              Presentation::Push),
        route(QStringLiteral("/session/<id>"), QStringLiteral("Session/SessionScreen"), Header::Hidden, {},
              {}, Presentation::Push),
        route(QStringLiteral("/session/<id>/message/<messageId>"), QStringLiteral("Tools/MessageScreen"),
              Header::Titled, QStringLiteral("common.message"), QStringLiteral("Message"),
              Presentation::Push),
        route(QStringLiteral("/session/<id>/info"), QStringLiteral("Session/SessionInfoScreen"),
              Header::Untitled, {}, {}, Presentation::Push),
        route(QStringLiteral("/session/<id>/files"), QStringLiteral("Files/FilesScreen"), Header::Titled,
              QStringLiteral("common.files"), QStringLiteral("Files"), Presentation::Push),
        route(QStringLiteral("/session/<id>/file"), QStringLiteral("Files/FileScreen"), Header::Titled,
              QStringLiteral("common.fileViewer"), QStringLiteral("File Viewer"), Presentation::Push,
              QStringLiteral("common.files"), QStringLiteral("Files")),
        route(QStringLiteral("/session/join"), QStringLiteral("Session/JoinSessionScreen"), Header::Titled,
              QStringLiteral("sessionShare.joinTitle"), QStringLiteral("Join shared session"),
              Presentation::Push),
        route(QStringLiteral("/session/recent"), QStringLiteral("Session/SessionHistoryScreen"),
              Header::Titled, QStringLiteral("sessionHistory.title"), QStringLiteral("Session History"),
              Presentation::Push),
        route(QStringLiteral("/new"), QStringLiteral("Machines/NewSessionScreen"), Header::Titled,
              QStringLiteral("newSession.title"), QStringLiteral("Start New Session"), Presentation::Modal),
        route(QStringLiteral("/new/pick/machine"), QStringLiteral("Machines/MachinePickerScreen"),
              Header::FromScreen, {}, {}, Presentation::Push),
        route(QStringLiteral("/new/pick/path"), QStringLiteral("Machines/PathPickerScreen"), Header::Titled,
              {}, QStringLiteral("Select Path"), Presentation::Push),
        route(QStringLiteral("/machine/<id>"), QStringLiteral("Machines/MachineScreen"), Header::FromScreen,
              {}, {}, Presentation::Push),
        route(QStringLiteral("/live-action"), QStringLiteral("Frame/LiveActionScreen"), Header::Hidden, {},
              {}, Presentation::NoAnimation),
        route(QStringLiteral("/voice"), QStringLiteral("Frame/VoiceShortcutScreen"), Header::Hidden, {}, {},
              Presentation::NoAnimation),
        route(QStringLiteral("/text-selection"), QStringLiteral("Frame/TextSelectionScreen"), Header::Titled,
              QStringLiteral("textSelection.title"), QStringLiteral("Select Text"), Presentation::Push),
        route(QStringLiteral("/changelog"), QStringLiteral("Frame/ChangelogScreen"), Header::Titled,
              QStringLiteral("navigation.whatsNew"), QStringLiteral("What's New"), Presentation::Push),
        route(QStringLiteral("/settings"), QStringLiteral("Settings/SettingsScreen"), Header::Titled,
              QStringLiteral("settings.title"), QStringLiteral("Settings"), Presentation::Push,
              QStringLiteral("common.home"), QStringLiteral("Home")),
        route(QStringLiteral("/settings/account"), QStringLiteral("Settings/AccountScreen"), Header::Titled,
              QStringLiteral("settings.account"), QStringLiteral("Account"), Presentation::Push),
        route(QStringLiteral("/settings/appearance"), QStringLiteral("Settings/AppearanceScreen"),
              Header::Titled, QStringLiteral("settings.appearance"), QStringLiteral("Appearance"),
              Presentation::Push),
        route(QStringLiteral("/settings/features"), QStringLiteral("Settings/FeaturesScreen"), Header::Titled,
              QStringLiteral("settings.features"), QStringLiteral("Features"), Presentation::Push),
        route(QStringLiteral("/settings/language"), QStringLiteral("Settings/LanguageScreen"),
              Header::Untitled, {}, {}, Presentation::Push),
        route(QStringLiteral("/settings/usage"), QStringLiteral("Settings/UsageScreen"), Header::Untitled, {},
              {}, Presentation::Push),
        route(QStringLiteral("/settings/voice"), QStringLiteral("Settings/VoiceScreen"), Header::Untitled, {},
              {}, Presentation::Push),
        route(QStringLiteral("/settings/voice/language"), QStringLiteral("Settings/VoiceLanguageScreen"),
              Header::Untitled, {}, {}, Presentation::Push),
        route(QStringLiteral("/settings/voice/select"), QStringLiteral("Settings/VoiceSelectScreen"),
              Header::Untitled, {}, {}, Presentation::Push),
        route(QStringLiteral("/settings/connect/claude"), QStringLiteral("Agents/ConnectClaudeScreen"),
              Header::Titled, {}, QStringLiteral("Connect to Claude"), Presentation::Push),
        route(QStringLiteral("/settings/connect/qwen"), QStringLiteral("Agents/ConnectQwenScreen"),
              Header::Titled, {}, QStringLiteral("Connect to Qwen"), Presentation::Push),
        route(QStringLiteral("/settings/connect/gemini"), QStringLiteral("Agents/ConnectGeminiScreen"),
              Header::Untitled, {}, {}, Presentation::Push),
        route(QStringLiteral("/settings/connect/tui"), QStringLiteral("Agents/ConnectTuiScreen"),
              Header::Titled, QStringLiteral("agents.tuiTitle"), QStringLiteral("Tandry TUI"),
              Presentation::Push),
        route(QStringLiteral("/settings/connect/openclaw"), QStringLiteral("Agents/ConnectOpenClawScreen"),
              Header::Titled, QStringLiteral("agents.openclawTitle"), QStringLiteral("OpenClaw"),
              Presentation::Push),
        route(QStringLiteral("/callback"), QStringLiteral("Agents/ClaudeCallbackScreen"), Header::Untitled,
              {}, {}, Presentation::Push),
        route(QStringLiteral("/v1/connect/github/callback"), QStringLiteral("Agents/GithubCallbackScreen"),
              Header::Untitled, {}, {}, Presentation::Push),
        route(QStringLiteral("/restore"), QStringLiteral("Account/RestoreScreen"), Header::Titled,
              QStringLiteral("navigation.linkNewDevice"), QStringLiteral("Link New Device"),
              Presentation::Push),
        route(QStringLiteral("/restore/manual"), QStringLiteral("Account/RestoreManualScreen"),
              Header::Titled, QStringLiteral("navigation.restoreWithSecretKey"),
              QStringLiteral("Restore with Secret Key"), Presentation::Push),
        route(QStringLiteral("/server"), QStringLiteral("Account/ServerScreen"), Header::FromScreen, {}, {},
              Presentation::Push),
        route(QStringLiteral("/link-device"), QStringLiteral("Account/LinkDeviceScreen"), Header::Titled,
              QStringLiteral("navigation.linkNewDevice"), QStringLiteral("Link New Device"),
              Presentation::Push),
        route(QStringLiteral("/terminal"), QStringLiteral("Account/TerminalScreen"), Header::Titled,
              QStringLiteral("navigation.connectTerminal"), QStringLiteral("Connect Terminal"),
              Presentation::Push),
        route(QStringLiteral("/terminal/connect"), QStringLiteral("Account/TerminalConnectScreen"),
              Header::Titled, QStringLiteral("navigation.connectTerminal"),
              QStringLiteral("Connect Terminal"), Presentation::Push),
        route(QStringLiteral("/friends"), QStringLiteral("Friends/FriendsScreen"), Header::Titled,
              QStringLiteral("navigation.friends"), QStringLiteral("Friends"), Presentation::Push),
        route(QStringLiteral("/friends/search"), QStringLiteral("Friends/FriendSearchScreen"), Header::Titled,
              QStringLiteral("friends.addFriend"), QStringLiteral("Add Friend"), Presentation::Push),
        route(QStringLiteral("/user/<id>"), QStringLiteral("Friends/UserScreen"), Header::Untitled, {}, {},
              Presentation::Push),
        route(QStringLiteral("/rooms"), QStringLiteral("Rooms/RoomsScreen"), Header::Hidden, {}, {},
              Presentation::Push),
        route(QStringLiteral("/rooms/search"), QStringLiteral("Rooms/SearchScreen"), Header::Hidden, {}, {},
              Presentation::Modal),
        route(QStringLiteral("/rooms/audit"), QStringLiteral("Rooms/AuditScreen"), Header::Hidden, {}, {},
              Presentation::Modal),
        route(QStringLiteral("/rooms/automations"), QStringLiteral("Rooms/AutomationsScreen"), Header::Hidden,
              {}, {}, Presentation::Modal),
        route(QStringLiteral("/rooms/teams"), QStringLiteral("Rooms/TeamsScreen"), Header::Hidden, {}, {},
              Presentation::Modal),
        route(QStringLiteral("/rooms/new"), QStringLiteral("Rooms/NewAgentScreen"), Header::Hidden, {}, {},
              Presentation::Modal),
        route(QStringLiteral("/rooms/edit"), QStringLiteral("Rooms/EditAgentScreen"), Header::Hidden, {}, {},
              Presentation::Modal),
        route(QStringLiteral("/rooms/new-channel"), QStringLiteral("Rooms/NewChannelScreen"), Header::Hidden,
              {}, {}, Presentation::Modal),
        route(QStringLiteral("/rooms/edit-channel"), QStringLiteral("Rooms/EditChannelScreen"),
              Header::Hidden, {}, {}, Presentation::Modal),
        route(QStringLiteral("/rooms/profile"), QStringLiteral("Rooms/ProfileScreen"), Header::Hidden, {}, {},
              Presentation::Modal),
        route(QStringLiteral("/agents"), QStringLiteral("Agents/AgentsScreen"), Header::Hidden, {}, {},
              Presentation::Push, QStringLiteral("common.home"), QStringLiteral("Home")),
        route(QStringLiteral("/agents/chat"), QStringLiteral("Agents/AgentChatScreen"), Header::Titled,
              QStringLiteral("agents.chatTitle"), QStringLiteral("Agent chat"), Presentation::Push),
        route(QStringLiteral("/agents/configs/new"), QStringLiteral("Agents/AgentConfigScreen"),
              Header::Titled, QStringLiteral("agents.form.newAgentTitle"),
              QStringLiteral("New Webhook Agent"), Presentation::Modal, QStringLiteral("common.cancel"),
              QStringLiteral("Cancel")),
        route(QStringLiteral("/agents/configs/<id>"), QStringLiteral("Agents/AgentConfigScreen"),
              Header::Titled, QStringLiteral("agents.form.editAgentTitle"),
              QStringLiteral("Edit Webhook Agent"), Presentation::Push),
        route(QStringLiteral("/artifacts"), QStringLiteral("Artifacts/ArtifactsScreen"), Header::Titled,
              QStringLiteral("artifacts.title"), QStringLiteral("Artifacts"), Presentation::Push),
        route(QStringLiteral("/artifacts/<id>"), QStringLiteral("Artifacts/ArtifactScreen"),
              Header::FromScreen, {}, {}, Presentation::Push),
        route(QStringLiteral("/artifacts/new"), QStringLiteral("Artifacts/ArtifactEditScreen"),
              Header::Titled, QStringLiteral("artifacts.new"), QStringLiteral("New Artifact"),
              Presentation::Push, QStringLiteral("common.cancel"), QStringLiteral("Cancel")),
        route(QStringLiteral("/artifacts/edit/<id>"), QStringLiteral("Artifacts/ArtifactEditScreen"),
              Header::Titled, QStringLiteral("artifacts.edit"), QStringLiteral("Edit Artifact"),
              Presentation::Push, QStringLiteral("common.cancel"), QStringLiteral("Cancel")),
        route(QStringLiteral("/tand"), QStringLiteral("Tasks/TasksScreen"), Header::Hidden, {}, {},
              Presentation::Push),
        route(QStringLiteral("/tand/new"), QStringLiteral("Tasks/NewTaskScreen"), Header::Titled, {},
              QStringLiteral("New Task"), Presentation::Modal, QStringLiteral("common.cancel"),
              QStringLiteral("Cancel")),
        route(QStringLiteral("/tand/view"), QStringLiteral("Tasks/TaskScreen"), Header::Titled, {},
              QStringLiteral("Task Details"), Presentation::Modal),
        route(QStringLiteral("/dev"), QStringLiteral("Dev/DevToolsScreen"), Header::Titled, {},
              QStringLiteral("Developer Tools"), Presentation::Push),
        route(QStringLiteral("/dev/logs"), QStringLiteral("Dev/LogsScreen"), Header::FromScreen, {}, {},
              Presentation::Push),
        route(QStringLiteral("/dev/tests"), QStringLiteral("Dev/TestsScreen"), Header::FromScreen, {}, {},
              Presentation::Push),
        route(QStringLiteral("/dev/device-info"), QStringLiteral("Dev/DeviceInfoScreen"), Header::Titled, {},
              QStringLiteral("Device Info"), Presentation::Push),
        route(QStringLiteral("/dev/colors"), QStringLiteral("Dev/ColorsScreen"), Header::Titled, {},
              QStringLiteral("Colors"), Presentation::Push),
        route(QStringLiteral("/dev/typography"), QStringLiteral("Dev/TypographyScreen"), Header::Titled, {},
              QStringLiteral("Typography"), Presentation::Push),
        route(QStringLiteral("/dev/list-demo"), QStringLiteral("Dev/ListDemoScreen"), Header::Titled, {},
              QStringLiteral("List Components Demo"), Presentation::Push),
        route(QStringLiteral("/dev/tools2"), QStringLiteral("Dev/ToolsDemoScreen"), Header::Titled, {},
              QStringLiteral("Tool Views Demo"), Presentation::Push),
        route(QStringLiteral("/dev/shimmer-demo"), QStringLiteral("Dev/ShimmerDemoScreen"), Header::Titled,
              {}, QStringLiteral("Shimmer View Demo"), Presentation::Push),
        route(QStringLiteral("/dev/multi-text-input"), QStringLiteral("Dev/MultiTextInputScreen"),
              Header::Titled, {}, QStringLiteral("Multi Text Input"), Presentation::Push),
        route(QStringLiteral("/dev/inverted-list"), QStringLiteral("Dev/InvertedListScreen"),
              Header::FromScreen, {}, {}, Presentation::Push),
        route(QStringLiteral("/dev/input-styles"), QStringLiteral("Dev/InputStylesScreen"),
              Header::FromScreen, {}, {}, Presentation::Push),
        route(QStringLiteral("/dev/messages-demo"), QStringLiteral("Dev/MessagesDemoScreen"),
              Header::FromScreen, {}, {}, Presentation::Push),
        route(QStringLiteral("/dev/modal-demo"), QStringLiteral("Dev/ModalDemoScreen"), Header::FromScreen,
              {}, {}, Presentation::Push),
        route(QStringLiteral("/dev/qr-test"), QStringLiteral("Dev/QrTestScreen"), Header::FromScreen, {}, {},
              Presentation::Push),
        route(QStringLiteral("/dev/todo-demo"), QStringLiteral("Dev/TodoDemoScreen"), Header::FromScreen, {},
              {}, Presentation::Push),
        route(QStringLiteral("/dev/build-constants"), QStringLiteral("Dev/BuildConstantsScreen"),
              Header::FromScreen, {}, {}, Presentation::Push),
        route(QStringLiteral("/dev/styles-demo"), QStringLiteral("Dev/StylesDemoScreen"), Header::FromScreen,
              {}, {}, Presentation::Push),
    };
}

// "/a/b/" -> [a, b]; an empty segment inside ("/a//b") stays, so that it matches nothing.
QStringList segments(QString path) {
    // One slash is dropped at each end, so "/rooms/" and "/rooms" give the same list. Patterns and
    // requested paths both go through here, which keeps them comparable.
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    // Works on what the first cut left: for "/" that is already empty, so nothing more is taken.
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // Splitting an empty string would give a list holding one empty segment. The home path has to
    // give zero segments instead, and its pattern does the same, so the two match by count alone.
    return path.isEmpty() ? QStringList() : path.split(QLatin1Char('/'));
}

} // namespace

// The addresses of the rows stay valid as long as the static lives, and RouteMatch::route depends
// on that. A table that could grow or be rebuilt would leave those pointers dangling.
const std::vector<Route>& routeTable() {
    // Built on the first call; if several threads arrive at once, the language lets one build it
    // while the others wait.
    static const std::vector<Route> table = buildTable();
    return table;
}

// Gives nothing for a path without a leading slash or without a fitting pattern. A row is chosen
// by its pattern alone; whether its screen file is present is left to screenFor.
std::optional<RouteMatch> matchRoute(const QString& path) {
    QString rest = path;
    QString fragment;
    // The fragment is cut first because everything after "#" belongs to it, a "?" included:
    // "/dev#a?b" has the fragment "a?b" and no query. Cutting the query first would tear that
    // fragment apart.
    if (const auto hash = rest.indexOf(QLatin1Char('#')); hash >= 0) {
        fragment = rest.mid(hash + 1);
        rest.truncate(hash);
    }
    QString query;
    // The first "?" starts the query and later ones stay inside it. "/session/abc?x=1" leaves
    // "/session/abc" in rest and "x=1" in query.
    if (const auto mark = rest.indexOf(QLatin1Char('?')); mark >= 0) {
        query = rest.mid(mark + 1);
        rest.truncate(mark);
    }
    // Tested after the cuts, so "?x=1" and an empty path are refused here, while "/?x=1" goes on
    // and matches the home route.
    if (!rest.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // The segments are still percent-encoded here. An encoded slash, "%2F", must not split a
    // segment, so decoding waits until each segment stands on its own.
    const QStringList parts = segments(rest);

    const Route* best = nullptr;
    QVariantMap bestParams;
    // Shapes compare as lists, from left to right, with true above false. For "/session/recent"
    // the pattern "/session/<id>" gives [true, false] and the pattern "/session/recent" gives
    // [true, true], so the second wins wherever it stands in the table.
    QList<bool> bestShape; // true where a segment matched literally
    for (const Route& candidate : routeTable()) {
        const QStringList pattern = segments(candidate.pattern);
        // Patterns have no optional or catch-all part, so the counts must be equal. This also
        // keeps parts[i] in range in the loop below.
        if (pattern.size() != parts.size())
            continue;
        QVariantMap params;
        QList<bool> shape;
        // True from the start, so that the home pattern, which has no segments, matches without
        // entering the loop.
        bool matches = true;
        // Stops at the first mismatch. params and shape are then incomplete, but the row is
        // skipped before either is used.
        for (qsizetype i = 0; i < pattern.size() && matches; ++i) {
            const QString& want = pattern[i];
            if (want.startsWith(QLatin1Char('<'))) {
                // Undoes the encoding that sessionPath applies: "a%2Fb" arrives as the single id
                // "a/b".
                const QString value = QUrl::fromPercentEncoding(parts[i].toUtf8());
                // An empty value does not fill a dynamic segment, so "/session//info" is not taken
                // for the info screen of a session without an id.
                matches = !value.isEmpty();
                // Drops the angle brackets: "<id>" has 4 characters, so mid(1, 2) leaves "id".
                params.insert(want.mid(1, want.size() - 2), value);
                shape << false;
            } else {
                // Literals are compared as written, with case and without decoding, so "/Rooms"
                // does not match "/rooms".
                matches = want == parts[i];
                shape << true;
            }
        }
        if (!matches)
            continue;
        // Literal segments earlier in the path win.
        if (!best || shape > bestShape) {
            // The comparison is strict, so a later row with an equal shape does not replace the
            // one found first. The pointer refers to the static table and outlives this loop.
            best = &candidate;
            bestParams = params;
            bestShape = shape;
        }
    }
    if (!best)
        return std::nullopt;

    RouteMatch match;
    match.route = best;
    // Stored as it came in, before the query and fragment were cut off.
    match.path = path;
    const QUrlQuery items(query);
    // Names and values come with their percent escapes resolved; QUrlQuery leaves a plus sign as
    // it is instead of reading it as a space.
    for (const auto& [key, value] : items.queryItems(QUrl::FullyDecoded)) {
        // What is already set stays. In "/session/abc?id=x" the id remains "abc", and for
        // "?a=1&a=2" the first value, "1", is kept.
        if (!bestParams.contains(key))
            bestParams.insert(key, value);
    }
    // Inserted last and without a check, so a fragment in the path replaces a query item that is
    // also named "fragment". A path that ends in a bare "#" adds no entry.
    if (!fragment.isEmpty())
        bestParams.insert(QStringLiteral("fragment"), QUrl::fromPercentEncoding(fragment.toUtf8()));
    match.params = bestParams;
    return match;
}

QString presentationName(Presentation presentation) {
    // There is no default label, so a compiler that checks switches over enums can point out a new
    // enumerator. Push leaves the switch for the return at the end, as an unlisted value would.
    switch (presentation) {
    case Presentation::Modal:
        return QStringLiteral("modal");
    case Presentation::NoAnimation:
        return QStringLiteral("none");
    case Presentation::Push:
        break;
    }
    return QStringLiteral("push");
}

// Cutting three characters removes "qrc" and keeps the colon, so "qrc:/qt/qml/..." is looked up as
// ":/qt/qml/...". A screen URL with a longer or shorter scheme would be cut in the wrong place.
QString screenFor(const Route& route) {
    // A qrc URL names the resource ":/..." of the same path.
    const QString resource = route.screen.mid(3);
    // Looked up at each call, with nothing remembered. The route itself is left as it is, so its
    // title and header options remain available while the placeholder is drawn.
    return QFile::exists(resource) ? route.screen : comingLaterScreen;
}

} // namespace tandry::frame
