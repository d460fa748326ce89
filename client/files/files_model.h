#pragma once

#include "sync/file_search.h"
#include "sync/git_status.h"
#include "sync/sync.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QPointer>
#include <memory>
#include <optional>

namespace tandry {

// One row of the files screen's list: a heading, a changed file or a search result.
struct FilesRow {
    enum class Kind { Heading, Change, Result };
    Kind kind = Kind::Change;
    QString title;    // heading text, or the file name
    QString subtitle; // folder part or "Project root", with line counts for a change
    QString fullPath; // what the file screen opens
    QString status;   // a change's status
    QString colour;   // a heading's theme colour key ("success", "warning", "textLink")
    bool isFolder = false;
};

// The folder part of a changed file followed by its line counts: "src • +3 -1".
QString changeSubtitle(const GitFileEntry& entry);
// Headings and rows for the changes: staged, then unstaged.
QList<FilesRow> changeRows(const GitStatusFiles& status);
// A heading with the count, then one row per result.
QList<FilesRow> resultRows(const QList<FileItem>& results);

// The session's changed files and file search, for the files screen. Loads the git status on refresh()
// (opening, regaining focus); searches whenever there is a search text or the repository has no changes.
class FilesModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(tandry::Sync* sync READ sync WRITE setSync NOTIFY inputChanged)
    Q_PROPERTY(QString sessionId READ sessionId WRITE setSessionId NOTIFY inputChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // "loading", "notRepo", "searching", "noResults", "results" or "changes": what the list area shows.
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(bool hasStatus READ hasStatus NOTIFY changed)
    Q_PROPERTY(QString branchText READ branchText NOTIFY changed)
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "heading", "change" or "result"
        TitleRole,
        SubtitleRole,
        FullPathRole,
        StatusRole,
        ColourRole,
        IsFolderRole,
        PathParameterRole,
        GroupFirstRole, // the first file row under its heading
        GroupLastRole,  // the last file row before the next heading or the end
    };

    static constexpr int kSearchLimit = 100;

    explicit FilesModel(QObject* parent = nullptr);
    ~FilesModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Sync* sync() const { return m_sync; }
    void setSync(Sync* engine);
    QString sessionId() const { return m_sessionId; }
    void setSessionId(const QString& id);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    QString state() const;
    bool hasStatus() const { return m_status.has_value(); }
    QString branchText() const;
    QString summaryText() const;
    bool loading() const { return m_statusLoading || m_searching; }

    // "heading", "change" or "result" for a row (keyboard moves skip headings).
    Q_INVOKABLE QString rowKind(int row) const { return data(index(row), KindRole).toString(); }
    // Loads the git status again (on opening and whenever the screen regains focus).
    Q_INVOKABLE void refresh();

signals:
    void inputChanged();
    void searchTextChanged();
    void changed();

private:
    QCoro::Task<> loadStatus();
    QCoro::Task<> search();
    void updateSearch();
    void rebuild();
    bool hasChanges() const;

    QPointer<Sync> m_sync;
    QString m_sessionId;
    QString m_searchText;
    bool m_statusLoading = false;
    bool m_statusLoaded = false;
    std::optional<GitStatusFiles> m_status;
    bool m_searching = false;
    std::optional<QList<FileItem>> m_results;
    int m_statusGeneration = 0;
    int m_searchGeneration = 0;
    QList<FilesRow> m_rows;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tandry
