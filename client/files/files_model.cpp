/*
 * Turns a session's git status and file search into the flat list of rows that a files screen
 * shows. refresh() runs loadStatus(), which stores the status and then lets updateSearch() decide
 * whether a search is needed. Both coroutines write their answer into the members and call
 * rebuild(), which asks state() what to show and replaces the rows. Each request takes a number
 * from its own generation counter, so an answer that arrives after a newer request is dropped. A
 * search waits for a loaded status of a repository, so the status has to come first.
 */
#include "files/files_model.h"

#include "files/file_paths.h"
#include "files/time_limit.h"
#include "sync/sync.h"
#include "text/translations.h"

namespace tandry {

namespace {

constexpr std::chrono::milliseconds kStatusTimeLimit{30000};
constexpr std::chrono::milliseconds kSearchTimeLimit{30000};

FilesRow heading(const QString& text, const QString& colour) {
    FilesRow row;
    row.kind = FilesRow::Kind::Heading;
    row.title = text;
    row.colour = colour;
    return row;
}

QString folderOrRoot(const QString& folder) {
    return folder.isEmpty() ? t(QStringLiteral("files.projectRoot")) : folder;
}

} // namespace

// A count of zero is left out, and the bullet goes with it when both are zero. A file in the
// project root with one added line and none removed gives "Project root • +1".
QString changeSubtitle(const GitFileEntry& entry) {
    QString subtitle = folderOrRoot(entry.filePath);
    QStringList counts;
    if (entry.linesAdded > 0)
        counts << QStringLiteral("+%1").arg(entry.linesAdded);
    if (entry.linesRemoved > 0)
        counts << QStringLiteral("-%1").arg(entry.linesRemoved);
    if (!counts.isEmpty())
        subtitle += QStringLiteral(" • ") + counts.join(u' ');
    return subtitle;
}

QList<FilesRow> changeRows(const GitStatusFiles& status) {
    QList<FilesRow> rows;
    auto addGroup = [&rows](const QList<GitFileEntry>& entries, const QString& key, const QString& colour) {
        // A group without files gets no heading either, so a heading is followed by at least one
        // change.
        if (entries.isEmpty())
            return;
        rows.append(heading(t(key, {{QStringLiteral("count"), int(entries.size())}}), colour));
        for (const GitFileEntry& entry : entries) {
            FilesRow row;
            row.kind = FilesRow::Kind::Change;
            row.title = entry.fileName;
            row.subtitle = changeSubtitle(entry);
            row.fullPath = entry.fullPath;
            row.status = entry.status;
            rows.append(row);
        }
    };
    addGroup(status.stagedFiles, QStringLiteral("files.stagedChanges"), QStringLiteral("success"));
    addGroup(status.unstagedFiles, QStringLiteral("files.unstagedChanges"), QStringLiteral("warning"));
    return rows;
}

QList<FilesRow> resultRows(const QList<FileItem>& results) {
    QList<FilesRow> rows;
    // The heading is added even for an empty list, so row 0 can be removed without a check, as
    // rebuild() does.
    rows.append(
        heading(t(QStringLiteral("files.searchResults"), {{QStringLiteral("count"), int(results.size())}}),
                QStringLiteral("textLink")));
    for (const FileItem& item : results) {
        FilesRow row;
        row.kind = FilesRow::Kind::Result;
        row.title = item.fileName;
        row.subtitle = folderOrRoot(item.filePath);
        row.fullPath = item.fullPath;
        row.isFolder = item.fileType == u"folder";
        rows.append(row);
    }
    return rows;
}

FilesModel::FilesModel(QObject* parent)
    : QAbstractListModel(parent) {
}

// Coroutines still waiting for an answer hold their own share of this flag, so they can read it
// after the model is gone.
FilesModel::~FilesModel() {
    *m_alive = false;
}

int FilesModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FilesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const FilesRow& row = m_rows[index.row()];
    switch (role) {
    case KindRole:
        return row.kind == FilesRow::Kind::Heading  ? QStringLiteral("heading")
               : row.kind == FilesRow::Kind::Change ? QStringLiteral("change")
                                                    : QStringLiteral("result");
    case TitleRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle;
    case FullPathRole:
        return row.fullPath;
    case StatusRole:
        return row.status;
    case ColourRole:
        return row.colour;
    case IsFolderRole:
        return row.isFolder;
    case PathParameterRole:
        return encodePathParameter(row.fullPath);
    case GroupFirstRole:
        // Row 0 also counts as first because results without a search text have no heading. In the
        // rows heading, change, change, heading, change, the file rows marked first are 1 and 4,
        // and the ones marked last are 2 and 4.
        return index.row() == 0 || m_rows[index.row() - 1].kind == FilesRow::Kind::Heading;
    case GroupLastRole:
        return index.row() + 1 == m_rows.size() || m_rows[index.row() + 1].kind == FilesRow::Kind::Heading;
    default:
        return {};
    }
}

QHash<int, QByteArray> FilesModel::roleNames() const {
    return {{KindRole, "kind"},
            {TitleRole, "title"},
            {SubtitleRole, "subtitle"},
            {FullPathRole, "fullPath"},
            {StatusRole, "changeStatus"},
            {ColourRole, "colourKey"},
            {IsFolderRole, "isFolder"},
            {PathParameterRole, "pathParameter"},
            {GroupFirstRole, "groupFirst"},
            {GroupLastRole, "groupLast"}};
}

void FilesModel::setSync(Sync* engine) {
    if (engine == m_sync)
        return;
    m_sync = engine;
    emit inputChanged();
}

void FilesModel::setSessionId(const QString& id) {
    if (id == m_sessionId)
        return;
    m_sessionId = id;
    emit inputChanged();
}

void FilesModel::setSearchText(const QString& text) {
    if (text == m_searchText)
        return;
    // A text set before the status has loaded is only stored here; loadStatus() starts the search
    // for it later.
    m_searchText = text;
    emit searchTextChanged();
    updateSearch();
}

bool FilesModel::hasChanges() const {
    return m_status && (m_status->totalStaged() > 0 || m_status->totalUnstaged() > 0);
}

QString FilesModel::state() const {
    if (!m_statusLoaded)
        return QStringLiteral("loading");
    if (!m_status)
        return QStringLiteral("notRepo");
    // A search text wins over the changes, and a repository without changes is searched even with
    // an empty text.
    if (!m_searchText.isEmpty() || !hasChanges()) {
        // No results yet counts as searching. A clean repository passes through this between the
        // arrival of its status and the start of its first search.
        if (m_searching || !m_results)
            return QStringLiteral("searching");
        return m_results->isEmpty() ? QStringLiteral("noResults") : QStringLiteral("results");
    }
    return QStringLiteral("changes");
}

QString FilesModel::branchText() const {
    if (!m_status)
        return {};
    return m_status->branch.value_or(t(QStringLiteral("files.detachedHead")));
}

QString FilesModel::summaryText() const {
    if (!m_status)
        return {};
    return t(QStringLiteral("files.summary"), {{QStringLiteral("staged"), m_status->totalStaged()},
                                               {QStringLiteral("unstaged"), m_status->totalUnstaged()}});
}

void FilesModel::refresh() {
    loadStatus();
}

QCoro::Task<> FilesModel::loadStatus() {
    if (!m_sync || m_sessionId.isEmpty())
        co_return;
    // During a reload the old status stays in place, so the rows remain visible until the new
    // answer arrives.
    const int generation = ++m_statusGeneration;
    const auto alive = m_alive;
    m_statusLoading = true;
    rebuild();
    QCoro::Task<std::optional<GitStatusFiles>> call = m_sync->gitStatusSync().getGitStatusFiles(m_sessionId);
    const auto answer = co_await withTimeLimit(std::move(call), kStatusTimeLimit);
    // The flag has to be tested first: if the model is gone, reading m_statusGeneration would
    // touch freed memory.
    if (!*alive || generation != m_statusGeneration)
        co_return;
    // No answer and an answer without a status both end as an empty m_status, which state()
    // reports as "notRepo".
    m_status = answer ? *answer : std::nullopt;
    m_statusLoading = false;
    m_statusLoaded = true;
    // updateSearch() returns early when there is no repository, so this call is what publishes
    // "notRepo".
    rebuild();
    updateSearch();
}

void FilesModel::updateSearch() {
    if (!m_statusLoaded || !m_status)
        return;
    if (!m_searchText.isEmpty() || !hasChanges()) {
        search();
    } else {
        ++m_searchGeneration; // a search still running is no longer wanted
        m_searching = false;
        m_results.reset();
        rebuild();
    }
}

QCoro::Task<> FilesModel::search() {
    if (!m_sync)
        co_return;
    const int generation = ++m_searchGeneration;
    const auto alive = m_alive;
    // The coroutine runs straight through to its first wait, so the caller already sees
    // "searching" when search() returns.
    m_searching = true;
    rebuild();
    QCoro::Task<QList<FileItem>> call =
        m_sync->gitStatusSync().searchFiles(m_sessionId, m_searchText, kSearchLimit);
    const auto found = co_await withTimeLimit(std::move(call), kSearchTimeLimit);
    if (!*alive || generation != m_searchGeneration)
        co_return;
    // A search without an answer becomes an empty list and shows as "noResults".
    m_results = found.value_or(QList<FileItem>{});
    m_searching = false;
    rebuild();
}

void FilesModel::rebuild() {
    QList<FilesRow> rows;
    const QString now = state();
    if (now == u"changes") {
        rows = changeRows(*m_status);
    } else if (now == u"results") {
        rows = resultRows(*m_results);
        if (m_searchText.isEmpty())
            rows.removeFirst(); // the heading shows only for a search text
    }
    // Views must be told before and after the rows are swapped, or they keep indexes into the old
    // list. changed() follows the swap, so its listeners read the new rows.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    emit changed();
}

} // namespace tandry
