/*
 * Keeps a git summary up to date for each project and answers requests for changed files and file
 * searches, all by running commands through the RemoteShell callbacks. A session has to pass
 * through getSync first, which records its project and creates the runner; invalidate then makes
 * that runner call refresh, which writes the summary to storage for every session of the project.
 * File search is a separate path: ensureFiles fills a cache per session under a lock, and the
 * search and listing methods read from it. The maps can change during any co_await, so methods
 * copy what they need before waiting or look it up again afterwards.
 */
#include "sync/git_status_sync.h"

#include "connection/life_guard.h"
#include "store/storage.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace tandry {

namespace {
constexpr int kProbeTimeoutMs = 5000;
constexpr int kGitTimeoutMs = 10000;
// Both limits are compared with differences of m_now(), so that clock must count milliseconds. The
// first is the age, five minutes, at which a list is fetched again; the second stops callers
// queued on the lock from each repeating a listing.
constexpr qint64 kFileListTtlMs = 300000;
constexpr qint64 kFileListRefreshGapMs = 1000;
// From this many files and folders a keystroke's search may take longer than a frame (see bench_big_inputs).
constexpr qsizetype kSearchOnPoolFrom = 5000;
} // namespace

// Missing fields turn into false or empty text, so a malformed answer reads as a failure and does
// not throw.
ShellResult ShellResult::fromJson(const QJsonObject& answer) {
    ShellResult result;
    result.success = answer.value("success").toBool();
    result.stdoutText = answer.value("stdout").toString();
    result.stderrText = answer.value("stderr").toString();
    // An answer without an exit code gets one that agrees with its success flag, since callers may
    // check both.
    result.exitCode = answer.value("exitCode").toInt(result.success ? 0 : -1);
    if (answer.value("error").isString())
        result.error = answer.value("error").toString();
    return result;
}

// The message always lands in the stderr text; the error field is filled only on request. The exit
// code is the one fromJson gives a failed answer that has none.
ShellResult ShellResult::failed(const QString& error, bool withErrorField) {
    ShellResult result;
    result.stderrText = error;
    result.exitCode = -1;
    if (withErrorField)
        result.error = error;
    return result;
}

// The idle runner's command returns at once, so getSync can hand out a usable reference even for a
// session without a project.
GitStatusSync::GitStatusSync(Storage& storage, RemoteShell shell, std::function<qint64()> now,
                             Backoff backoff, Scheduler* scheduler)
    : m_storage(storage)
    , m_shell(std::move(shell))
    , m_now(std::move(now))
    , m_backoff(std::move(backoff))
    , m_scheduler(scheduler)
    , m_idle(std::make_unique<InvalidateSync>([]() -> QCoro::Task<> { co_return; })) {
}

// Sessions with equal keys share one runner: machine "m1" and path "/home/app" give
// "m1:/home/app". An unknown session, or one lacking either part, has an empty key and belongs to
// no project.
QString GitStatusSync::projectKeyOf(const QString& sessionId) const {
    const Session* session = m_storage.session(sessionId);
    if (!session)
        return {};
    const QString machineId = session->metadataText(QString::fromUtf8("machineId"));
    const QString path = session->metadataText(QString::fromUtf8("path"));
    if (machineId.isEmpty() || path.isEmpty())
        return {};
    return machineId + u':' + path;
}

// The reference stays valid only while m_projects holds the runner; stopping the project's last
// session drops it.
InvalidateSync& GitStatusSync::getSync(const QString& sessionId) {
    const QString key = projectKeyOf(sessionId);
    if (key.isEmpty())
        return *m_idle;
    // Recorded before any run can start, because the runner finds its session through this map.
    m_sessionProject.insert(sessionId, key);
    auto& runner = m_projects[key];
    // The runner works from whichever session of the project is alive when it runs: the one that made it may
    // be deleted while others remain.
    if (!runner)
        runner =
            std::make_shared<InvalidateSync>([this, key] { return refresh(liveSessionOf(key)); }, m_backoff);
    return *runner;
}

// Any session of the project will do, as they share machine and folder. Ids that storage no longer
// knows are passed over, and an empty result makes refresh return at once.
QString GitStatusSync::liveSessionOf(const QString& projectKey) const {
    for (auto it = m_sessionProject.cbegin(); it != m_sessionProject.cend(); ++it) {
        if (it.value() == projectKey && m_storage.session(it.key()))
            return it.key();
    }
    return {};
}

// Uses the project recorded by getSync and does not work it out anew, so a session that was never
// registered, or was stopped, is ignored.
void GitStatusSync::invalidate(const QString& sessionId) {
    const auto key = m_sessionProject.constFind(sessionId);
    if (key == m_sessionProject.constEnd())
        return;
    // value() copies the shared pointer, which keeps the runner alive through the call even if its
    // entry is removed meanwhile.
    if (const auto runner = m_projects.value(*key))
        runner->invalidate();
}

// The session is taken out before the others are checked, or it would count itself as a remaining
// user. With two sessions on one project, stopping the first leaves the runner working and
// stopping the second ends it.
void GitStatusSync::stop(const QString& sessionId) {
    const QString key = m_sessionProject.take(sessionId);
    if (key.isEmpty())
        return;
    for (const auto& other : std::as_const(m_sessionProject)) {
        if (other == key)
            return;
    }
    if (const auto runner = m_projects.take(key))
        runner->stop();
}

// Clears only this session's stored summary; others of the same project keep theirs.
void GitStatusSync::clearForSession(const QString& sessionId) {
    stop(sessionId);
    m_storage.applyGitStatus(sessionId, QJsonValue::Null);
}

// The id is taken by value because the coroutine outlives the caller's argument. A failed probe
// clears the stored status, while a failed status command leaves the last one in place.
QCoro::Task<> GitStatusSync::refresh(QString sessionId) {
    if (sessionId.isEmpty())
        co_return;
    const Session* session = m_storage.session(sessionId);
    // The path is copied out now; the session pointer must not be used after the first co_await,
    // when storage may have changed.
    const QString path = session ? session->metadataText(QString::fromUtf8("path")) : QString();
    if (path.isEmpty())
        co_return;
    try {
        const ShellResult probe = co_await m_shell.bash(sessionId, QString::fromUtf8(gitcommand::kIsWorkTree),
                                                        path, kProbeTimeoutMs);
        if (!probe.success || probe.exitCode != 0) {
            m_storage.applyGitStatus(sessionId, QJsonValue::Null);
            m_storage.updateSessionProjectGitStatus(sessionId, QJsonValue::Null);
            co_return;
        }
        const ShellResult status =
            co_await m_shell.bash(sessionId, QString::fromUtf8(gitcommand::kStatus), path, kGitTimeoutMs);
        if (!status.success)
            co_return;
        const ShellResult unstaged = co_await m_shell.bash(
            sessionId, QString::fromUtf8(gitcommand::kUnstagedNumstat), path, kGitTimeoutMs);
        const ShellResult staged = co_await m_shell.bash(
            sessionId, QString::fromUtf8(gitcommand::kStagedNumstat), path, kGitTimeoutMs);
        // A failed numstat is passed on as empty text, which costs only its line totals; branch
        // and file counts are still stored.
        const QJsonObject summary =
            buildGitStatus(status.stdoutText, unstaged.success ? unstaged.stdoutText : QString(),
                           staged.success ? staged.stdoutText : QString(), m_now())
                .toJson();
        // Every session of the project shows the same summary.
        const QString key = m_sessionProject.value(sessionId);
        // If the session was stopped while the commands ran, its key is now empty, and as recorded
        // keys never are, nothing matches.
        for (auto it = m_sessionProject.cbegin(); it != m_sessionProject.cend(); ++it) {
            if (it.value() == key || it.key() == sessionId)
                m_storage.applyGitStatus(it.key(), summary);
        }
        m_storage.updateSessionProjectGitStatus(sessionId, summary);
    } catch (const OwnerGone&) {
        // Has to be caught ahead of the catch-all, which would otherwise swallow it as an ordinary
        // failure.
        throw;
    } catch (...) {
        // No information is better than a wrong one; the next pass tries again.
    }
}

QCoro::Task<std::optional<GitStatusFiles>> GitStatusSync::getGitStatusFiles(QString sessionId) {
    const Session* session = m_storage.session(sessionId);
    const QString path = session ? session->metadataText(QString::fromUtf8("path")) : QString();
    if (path.isEmpty())
        co_return std::nullopt;
    try {
        const ShellResult status = co_await m_shell.bash(
            sessionId, QString::fromUtf8(gitcommand::kStatusForFiles), path, kGitTimeoutMs);
        if (!status.success || status.exitCode != 0)
            co_return std::nullopt;
        const ShellResult diff = co_await m_shell.bash(
            sessionId, QString::fromUtf8(gitcommand::kCombinedNumstat), path, kGitTimeoutMs);
        // Without a usable diff the lists are still returned, with line counts of 0.
        co_return buildGitStatusFiles(status.stdoutText, diff.success ? diff.stdoutText : QString());
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        co_return std::nullopt;
    }
}

// Returns with the old list in place when a listing fails. The refresh time is then unchanged as
// well, so the next call tries again.
QCoro::Task<> GitStatusSync::ensureFiles(QString sessionId) {
    auto& slot = m_files[sessionId];
    if (!slot)
        slot = std::make_shared<FileCache>(FileCache{{}, 0, std::make_shared<AsyncLock>(m_scheduler)});
    // A copy of the pointer and not the reference: the map may grow or lose this entry during the
    // wait, which would leave slot dangling.
    const auto cache = slot;
    // An empty index counts as not loaded, whatever its age.
    if (!cache->index.items().isEmpty() && m_now() - cache->lastRefresh <= kFileListTtlMs)
        co_return;
    // A coroutine lambda reads its captures from the closure object, so the closure is a named
    // local that lives until the co_await below has finished.
    const auto refreshList = [this, cache, sessionId]() -> QCoro::Task<> {
        // Zero means never loaded and must not pass for a recent refresh. If a second caller gets
        // the lock 200 ms after the first one's refresh, 200 is below 1000 and it uses that list.
        if (cache->lastRefresh && m_now() - cache->lastRefresh < kFileListRefreshGapMs)
            co_return; // a caller that held the lock just refreshed
        // Counts attempts, including those that fail.
        ++m_listings;
        RipgrepResult listing;
        try {
            const QStringList args{QString::fromUtf8("--files"), QString::fromUtf8("--follow")};
            listing = co_await m_shell.ripgrep(sessionId, args);
        } catch (const OwnerGone&) {
            throw;
        } catch (...) {
            co_return;
        }
        if (!listing.success || listing.stdoutText.trimmed().isEmpty())
            co_return;
        cache->index.setItems(fileItemsFromListing(listing.stdoutText));
        cache->lastRefresh = m_now();
    };
    co_await cache->lock->inLock(refreshList);
}

QCoro::Task<QList<FileItem>> GitStatusSync::searchFiles(QString sessionId, QString query, int limit,
                                                        double threshold) {
    co_await ensureFiles(sessionId);
    // Looked up again because clearFileCache may have removed the entry during the wait.
    const auto cache = m_files.value(sessionId);
    if (!cache)
        co_return QList<FileItem>{};
    // A list of 4999 items is searched right here, one of 5000 on the pool; a blank query stays
    // here at any size.
    if (cache->index.items().size() < kSearchOnPoolFrom || query.trimmed().isEmpty())
        co_return cache->index.search(query, limit, threshold);
    // A big list takes longer than a frame to match: the pure matching runs on Qt's thread pool over a copy
    // of the index (its lists are shared, never written by the worker) and the answer comes back to the loop.
    const FileIndex copy = cache->index;
    QFuture<QList<FileItem>> matching =
        QtConcurrent::run([copy, query, limit, threshold] { return copy.search(query, limit, threshold); });
    co_return co_await matching;
}

QCoro::Task<QList<FileItem>> GitStatusSync::getAllFiles(QString sessionId) {
    co_await ensureFiles(sessionId);
    const auto cache = m_files.value(sessionId);
    co_return cache ? cache->index.items() : QList<FileItem>{};
}

// An empty id clears every session. A listing under way keeps its own pointer and fills a cache
// that is no longer in the map, so the next request lists afresh.
void GitStatusSync::clearFileCache(const QString& sessionId) {
    if (sessionId.isEmpty())
        m_files.clear();
    else
        m_files.remove(sessionId);
}

QCoro::Task<> GitStatusSync::awaitIdle() {
    // A copy, since m_projects may change between waits; its shared pointers keep each runner
    // alive until its turn. Runners created later are not waited for.
    const auto runners = m_projects.values();
    for (const auto& runner : runners)
        co_await runner->awaitQueue();
}

} // namespace tandry
