#pragma once

#include "connection/backoff.h"
#include "sync/async_lock.h"
#include "sync/file_search.h"
#include "sync/git_status.h"
#include "sync/invalidate_sync.h"
#include "sync/remote_results.h"

#include <QCoroTask>
#include <QHash>
#include <functional>
#include <memory>

namespace tandry {

class Storage;

// How git status reaches the user's computer: a shell command in the session's folder, and a file listing.
struct RemoteShell {
    std::function<QCoro::Task<ShellResult>(QString sessionId, QString command, QString cwd, int timeoutMs)>
        bash;
    std::function<QCoro::Task<RipgrepResult>(QString sessionId, QStringList args)> ripgrep;
};

// One refreshable git summary per project (a machine and folder), stored for every session of it; the
// changed-file lists on demand; and each session's file list for fuzzy file search.
class GitStatusSync {
public:
    GitStatusSync(Storage& storage, RemoteShell shell, std::function<qint64()> now, Backoff backoff,
                  Scheduler* scheduler);

    // The project's runner (created on first demand); a session without machine and folder gets an idle one.
    InvalidateSync& getSync(const QString& sessionId);
    void invalidate(const QString& sessionId);
    void stop(const QString& sessionId);
    void clearForSession(const QString& sessionId);

    // Null when the session has no folder or git does not answer.
    QCoro::Task<std::optional<GitStatusFiles>> getGitStatusFiles(QString sessionId);

    QCoro::Task<QList<FileItem>> searchFiles(QString sessionId, QString query, int limit = 10,
                                             double threshold = 0.3);
    QCoro::Task<QList<FileItem>> getAllFiles(QString sessionId);
    void clearFileCache(const QString& sessionId = {});
    // Resolves once no project runner is working.
    QCoro::Task<> awaitIdle();
    int fileListings() const { return m_listings; }

private:
    struct FileCache {
        FileIndex index;
        qint64 lastRefresh = 0;
        std::shared_ptr<AsyncLock> lock;
    };
    QCoro::Task<> refresh(QString sessionId);
    QCoro::Task<> ensureFiles(QString sessionId);
    QString projectKeyOf(const QString& sessionId) const;
    QString liveSessionOf(const QString& projectKey) const;

    Storage& m_storage;
    RemoteShell m_shell;
    std::function<qint64()> m_now;
    Backoff m_backoff;
    Scheduler* m_scheduler;
    QHash<QString, std::shared_ptr<InvalidateSync>> m_projects; // project key -> runner
    QHash<QString, QString> m_sessionProject;                   // session id -> project key
    std::unique_ptr<InvalidateSync> m_idle;
    QHash<QString, std::shared_ptr<FileCache>> m_files;
    int m_listings = 0;
};

} // namespace tandry
