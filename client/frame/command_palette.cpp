/*
 * Builds the list of commands for the palette, filters it by the typed query and presents it as a
 * flat list model of headings and commands. reload() takes the commands from storage, and
 * refilter() turns them into rows whenever the list or the query changes. The selection counts
 * commands only, while the view counts rows, headings included, so selectedRow() translates
 * between the two. Each refilter moves the selection back to the first command.
 */
#include "frame/command_palette.h"

#include "store/storage.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace tandry::frame {

// The window binds Ctrl+N and Ctrl+, (Command on a Mac); the labels name the keys as this platform writes
// them.
#ifdef Q_OS_MACOS
static const char* const newSessionKeys = "⌘N";
static const char* const settingsKeys = "⌘,";
#else
static const char* const newSessionKeys = "Ctrl+N";
static const char* const settingsKeys = "Ctrl+,";
#endif

// The order here is the order on screen, because filterPalette() lists categories as it first
// meets them: recent sessions come between "Navigation" and "System".
std::vector<PaletteCommand> paletteCommands(const std::vector<Session>& sessions, bool developerMode) {
    std::vector<PaletteCommand> commands{
        {"new-session",
         "New Session",
         "Start a new chat session",
         "add-circle-outline",
         newSessionKeys,
         "Sessions",
         "/new",
         {}},
        {"sessions",
         "View All Sessions",
         "Browse your chat history",
         "chatbubbles-outline",
         {},
         "Sessions",
         "/",
         {}},
        {"settings",
         "Settings",
         "Configure your preferences",
         "settings-outline",
         settingsKeys,
         "Navigation",
         "/settings",
         {}},
        {"account",
         "Account",
         "Manage your account",
         "person-circle-outline",
         {},
         "Navigation",
         "/settings/account",
         {}},
        {"connect",
         "Connect Device",
         "Connect a new device via web",
         "link-outline",
         {},
         "Navigation",
         "/terminal/connect",
         {}},
        {"agents",
         "Agents",
         "Talk to your agent gateways",
         "chatbubbles-outline",
         {},
         "Navigation",
         "/agents",
         {}},
        {"artifacts",
         "Artifacts",
         "Your encrypted documents",
         "document-text-outline",
         {},
         "Navigation",
         "/artifacts",
         {}},
        {"tasks", "Tasks", "Your task list", "checkbox-outline", {}, "Navigation", "/tand", {}},
        {"friends",
         "Friends",
         "Find people and answer friend requests",
         "people-outline",
         {},
         "Navigation",
         "/friends",
         {}},
    };
    // Pointers are sorted to avoid copying sessions; they stay valid because `sessions` is not
    // changed here.
    std::vector<const Session*> recent;
    for (const Session& session : sessions)
        recent.push_back(&session);
    // Newest first; sessions with equal times keep the order they came in, so the list does not
    // shuffle between reloads.
    std::stable_sort(recent.begin(), recent.end(),
                     [](const Session* a, const Session* b) { return a->updatedAt() > b->updatedAt(); });
    if (recent.size() > 5)
        recent.resize(5);
    for (const Session* session : recent) {
        const QString name = session->metadataText(QStringLiteral("name"));
        const QString path = session->metadataText(QStringLiteral("path"));
        PaletteCommand command;
        command.id = QStringLiteral("session-") + session->id();
        // An unnamed session shows the first six characters of its id: "abcdef123" gives "Session
        // abcdef".
        command.title = name.isEmpty() ? QStringLiteral("Session ") + session->id().left(6) : name;
        command.subtitle = path.isEmpty() ? QStringLiteral("Switch to session") : path;
        command.icon = QStringLiteral("time-outline");
        command.category = QStringLiteral("Recent Sessions");
        // Encoding keeps the id a single path segment: "a/b" becomes "a%2Fb". `sessionId` below
        // holds the id unencoded.
        command.path =
            QStringLiteral("/session/") + QString::fromUtf8(QUrl::toPercentEncoding(session->id()));
        command.sessionId = session->id();
        commands.push_back(command);
    }
    commands.push_back({"link-device",
                        "Link New Device",
                        "Scan the QR code of a new device",
                        "qr-code-outline",
                        {},
                        "System",
                        "/link-device",
                        {}});
    if (developerMode)
        commands.push_back({"developer-tools",
                            "Developer Tools",
                            "Logs, device info, demos and in-app tests",
                            "construct-outline",
                            {},
                            "System",
                            "/dev",
                            {}});
    // The only command without a path, so whoever runs it must recognise it by its id.
    commands.push_back(
        {"sign-out", "Sign Out", "Sign out of your account", "log-out-outline", {}, "System", {}, {}});
    return commands;
}

std::vector<PaletteCategory> filterPalette(const std::vector<PaletteCommand>& commands,
                                           const QString& query) {
    // Spaces alone count as no query and list everything. Any other query is matched as typed,
    // apart from case.
    const bool all = query.trimmed().isEmpty();
    const QString needle = query.toLower();
    std::vector<PaletteCategory> groups;
    for (const PaletteCommand& command : commands) {
        // The subtitle counts too: "chat" finds "New Session" through "Start a new chat session".
        if (!all && !command.title.toLower().contains(needle) && !command.subtitle.toLower().contains(needle))
            continue;
        // The fallback titles are for commands without a category; those from paletteCommands()
        // all have one.
        const QString title = !command.category.isEmpty() ? command.category
                              : all                       ? QStringLiteral("General")
                                                          : QStringLiteral("Results");
        auto group =
            std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.title == title; });
        if (group == groups.end()) {
            PaletteCategory category;
            category.title = title;
            // "Recent Sessions" gives the id "recent-sessions".
            category.id =
                title.toLower().replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral("-"));
            groups.push_back(category);
            // Adding to the vector may move its contents, so the old iterator cannot be used and
            // is taken again.
            group = groups.end() - 1;
        }
        group->commands.push_back(command);
    }
    return groups;
}

// Finds the list height that cuts no row in half and does not end on a heading. With headings of
// 20, commands of 50 and a limit of 150, the rows heading, command, command, heading, command
// reach 20, 70, 120, 140 and 190. The second heading fits but its command does not, so the result
// is 120. If not even the first command fits, the result is 0.
int wholeRowsHeight(const std::vector<bool>& isHeader, int headerHeight, int commandHeight, int maxHeight) {
    int height = 0;
    int whole = 0; // up to the last command that fits
    for (const bool header : isHeader) {
        height += header ? headerHeight : commandHeight;
        if (height > maxHeight)
            break;
        if (!header)
            whole = height;
    }
    return whole;
}

CommandPaletteModel::CommandPaletteModel(QObject* parent)
    : QAbstractListModel(parent) {
    // No storage is set yet, so this gives the fixed commands without sessions or developer tools.
    reload();
}

QObject* CommandPaletteModel::storageObject() const {
    return m_storage.data();
}

void CommandPaletteModel::setStorageObject(QObject* storage) {
    // An object of another type becomes null and is treated as having no storage.
    auto* typed = qobject_cast<Storage*>(storage);
    if (typed == m_storage)
        return;
    m_storage = typed;
    reload();
    emit storageChanged();
}

void CommandPaletteModel::reload() {
    const bool developerMode =
        m_storage && m_storage->localSettingsMap().value(QStringLiteral("devModeEnabled")).toBool();
    // A snapshot: later changes to the sessions appear only after another reload.
    m_all = paletteCommands(m_storage ? m_storage->allSessions() : std::vector<Session>{}, developerMode);
    // Cleared directly because setQuery() returns early when the query is already empty, and the
    // new commands would then never be filtered in.
    m_query.clear();
    emit queryChanged();
    refilter();
}

void CommandPaletteModel::setQuery(const QString& query) {
    // Without this check, setting the same query again would throw away the user's selection.
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    refilter();
}

// Fills two lists together: `m_rows` for the view and `m_commands` for the selection. A heading's
// row holds -1, a command's row its place in `m_commands`. Two groups of two and one commands give
// rows holding -1, 0, 1, -1, 2.
void CommandPaletteModel::refilter() {
    beginResetModel();
    m_rows.clear();
    m_commands.clear();
    for (const PaletteCategory& category : filterPalette(m_all, m_query)) {
        m_rows.push_back({true, category.title.toUpper(), -1});
        for (const PaletteCommand& command : category.commands) {
            // The size is read before the command is added, so it is that command's own index.
            m_rows.push_back({false, command.title, int(m_commands.size())});
            m_commands.push_back(command);
        }
    }
    // Reset before the model reset ends, because views read the rows again at that point.
    m_selected = 0;
    endResetModel();
    emit selectionChanged();
}

void CommandPaletteModel::setSelectedIndex(int index) {
    // With three commands, 7 becomes 2 and -4 becomes 0. With none, the result is 0, not -1, so
    // code using the selection must still check it against the number of commands.
    const int clamped = std::max(0, std::min(index, int(m_commands.size()) - 1));
    if (clamped == m_selected)
        return;
    // Must be read before `m_selected` changes, or the old row would stay highlighted.
    const int before = selectedRow();
    m_selected = clamped;
    const int after = selectedRow();
    // Only these two rows are redrawn. `this->` is needed because the parameter hides the model's
    // own index() method.
    for (const int row : {before, after}) {
        if (row >= 0)
            emit dataChanged(this->index(row), this->index(row), {SelectedRole});
    }
    emit selectionChanged();
}

int CommandPaletteModel::selectedRow() const {
    for (int i = 0; i < int(m_rows.size()); ++i) {
        // Headings hold -1 and the selection is never negative, so a heading cannot match. In the
        // rows -1, 0, 1, -1, 2, selection 2 is row 4.
        if (m_rows[std::size_t(i)].command == m_selected)
            return i;
    }
    return -1;
}

bool CommandPaletteModel::isGroupTitle(int row) const {
    // Any row number may be asked about, including the -1 that selectedRow() gives for an empty
    // list.
    return row >= 0 && row < int(m_rows.size()) && m_rows[std::size_t(row)].header;
}

int CommandPaletteModel::wholeRowsHeight(int headerHeight, int commandHeight, int maxHeight) const {
    std::vector<bool> headers;
    headers.reserve(m_rows.size());
    for (const Row& row : m_rows)
        headers.push_back(row.header);
    // `frame::` selects the free function; without it the name would mean this method.
    return frame::wholeRowsHeight(headers, headerHeight, commandHeight, maxHeight);
}

QVariantMap CommandPaletteModel::selectedCommand() const {
    // Catches the empty list, where the selection is 0 but there is no command.
    if (m_selected < 0 || m_selected >= int(m_commands.size()))
        return {};
    const PaletteCommand& command = m_commands[std::size_t(m_selected)];
    return {{"id", command.id}, {"path", command.path}, {"sessionId", command.sessionId}};
}

int CommandPaletteModel::rowCount(const QModelIndex& parent) const {
    // A flat list: no row has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CommandPaletteModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& row = m_rows[std::size_t(index.row())];
    if (role == KindRole)
        return row.header ? QStringLiteral("header") : QStringLiteral("command");
    if (role == TitleRole)
        return row.title;
    // Must come before the lookup below, since a heading's -1 is not a valid index. Kind and title
    // are answered earlier because headings have them too.
    if (row.header)
        return {};
    const PaletteCommand& command = m_commands[std::size_t(row.command)];
    switch (role) {
    case IdRole:
        return command.id;
    case SubtitleRole:
        return command.subtitle;
    case IconRole:
        return command.icon;
    case ShortcutRole:
        return command.shortcut;
    case IndexRole:
        // The command's index, not the row's: this is the number setSelectedIndex() expects.
        return row.command;
    case SelectedRole:
        return row.command == m_selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> CommandPaletteModel::roleNames() const {
    // Delegates use these names to reach the roles, so renaming one breaks the views that read it.
    return {{KindRole, "kind"},          {IdRole, "commandId"},     {TitleRole, "title"},
            {SubtitleRole, "subtitle"},  {IconRole, "icon"},        {ShortcutRole, "shortcut"},
            {IndexRole, "commandIndex"}, {SelectedRole, "selected"}};
}

} // namespace tandry::frame
