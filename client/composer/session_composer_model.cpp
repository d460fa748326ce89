/*
 * Connects the QML composer to one session of the sync engine. Modes, usage and thinking are not
 * cached: the getters read the store on each call, and the store's change signal is forwarded so
 * that QML reads them again. Attachments are held here, filled by background preparation and
 * emptied by send(), which lets planSend() decide what goes out. Sending, preparing and aborting
 * are coroutines that take a token from m_life before they wait and check it afterwards, before
 * they touch members or emit signals.
 */
#include "composer/session_composer_model.h"

#include "composer/send_plan.h"
#include "connection/life_guard.h"
#include "encryption/encryption.h"
#include "files/time_limit.h"
#include "store/session_helpers.h"
#include "store/session_modes.h"
#include "store/storage.h"
#include "sync/operations.h"
#include "sync/sync.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>

namespace tandry::composer {

namespace {

constexpr std::chrono::milliseconds kAbortLimit{30000};

// URLs that are not local files, such as an http link dropped from a browser, are left out without
// a message; the order of the rest is kept.
QStringList localPaths(const QList<QUrl>& urls) {
    QStringList paths;
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    return paths;
}

// Reduces the abort call to a yes or no. OwnerGone is passed on instead of becoming false, since
// it means that nobody is left to receive the answer. The caller checks sync for null beforehand;
// the arguments are taken by value because a coroutine keeps its parameters across suspensions.
QCoro::Task<bool> abortSucceeds(QPointer<Sync> sync, QString sessionId) {
    try {
        co_await sessionAbort(*sync, sessionId);
        co_return true;
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        co_return false;
    }
}

} // namespace

SessionComposerModel::SessionComposerModel(QObject* parent)
    : QObject(parent) {
}

// Ends the guard while the members still exist; coroutines that resume later find this through
// stayAlive() and go no further.
SessionComposerModel::~SessionComposerModel() {
    m_life.end();
}

void SessionComposerModel::setSync(Sync* engine) {
    if (engine == m_sync)
        return;
    m_sync = engine;
    // The store belongs to the engine, so the connection has to move along with it before QML is
    // told to read the new state.
    watchStore();
    emit sessionChanged();
    emit sessionStateChanged();
}

void SessionComposerModel::setSessionId(const QString& id) {
    if (id == m_sessionId)
        return;
    m_sessionId = id;
    emit sessionChanged();
    emit sessionStateChanged();
}

void SessionComposerModel::watchStore() {
    // Without this, changes in the previous engine's store would go on triggering updates here. On
    // the first call the handle is still empty and disconnecting does nothing.
    disconnect(m_storeConnection);
    if (m_sync)
        m_storeConnection =
            connect(&m_sync->storage(), &Storage::changed, this, &SessionComposerModel::sessionStateChanged);
}

QVariantList SessionComposerModel::images() const {
    QVariantList list;
    for (const ImageAttachment& image : m_images)
        list.append(QVariantMap{{QStringLiteral("uri"), image.uri}});
    return list;
}

QVariantList SessionComposerModel::files() const {
    QVariantList list;
    for (const FileAttachment& file : m_files)
        list.append(QVariantMap{{QStringLiteral("name"), file.name}});
    return list;
}

namespace {
// Gives null without an engine, without a session id or for a session the store does not know. The
// mode getters hand that null on to effectiveModes(), while thinking() and escapeAborts() turn it
// into false. The session belongs to the store, so the pointer is for immediate use and is not
// kept.
const Session* sessionOf(const QPointer<Sync>& sync, const QString& id) {
    return sync && !id.isEmpty() ? sync->storage().session(id) : nullptr;
}
} // namespace

QString SessionComposerModel::permissionMode() const {
    return effectiveModes(sessionOf(m_sync, m_sessionId)).permission;
}

QString SessionComposerModel::modelMode() const {
    return effectiveModes(sessionOf(m_sync, m_sessionId)).model;
}

QString SessionComposerModel::effortMode() const {
    return effectiveModes(sessionOf(m_sync, m_sessionId)).effort;
}

// An empty map stands for "nothing known", which lets QML tell it apart from a session whose
// counters are zero.
QVariantMap SessionComposerModel::usage() const {
    if (!m_sync || m_sessionId.isEmpty())
        return {};
    const auto usage = m_sync->storage().sessionUsage(m_sessionId);
    if (!usage)
        return {};
    return {{QStringLiteral("inputTokens"), usage->inputTokens},
            {QStringLiteral("outputTokens"), usage->outputTokens},
            {QStringLiteral("cacheCreation"), usage->cacheCreation},
            {QStringLiteral("cacheRead"), usage->cacheRead},
            {QStringLiteral("contextSize"), usage->contextSize}};
}

bool SessionComposerModel::thinking() const {
    const Session* session = sessionOf(m_sync, m_sessionId);
    return session && session->thinking;
}

bool SessionComposerModel::escapeAborts() const {
    const Session* session = sessionOf(m_sync, m_sessionId);
    return session && escapeMayAbort(sessionStatus(*session, QString(), QDateTime::currentMSecsSinceEpoch()));
}

// Three things must be there: the session in the store, the engine's encryption, and an entry for
// this session in it. The last can arrive later than the session itself.
bool SessionComposerModel::canSend() const {
    return m_sync && !m_sessionId.isEmpty() && m_sync->storage().session(m_sessionId) &&
           m_sync->encryption() && m_sync->encryption()->getSessionEncryption(m_sessionId);
}

bool SessionComposerModel::send(const QString& text) {
    // A session that cannot take a message (not loaded, no key yet) keeps what the user wrote and attached.
    if (!canSend())
        return false;
    QList<OutgoingAttachment> images;
    // The first field, which carries the name for files, stays empty for pictures.
    for (const ImageAttachment& image : m_images)
        images.append({{}, QStringLiteral("image/jpeg"), image.data});
    QList<OutgoingAttachment> files;
    for (const FileAttachment& file : m_files)
        files.append({file.name, file.mimeType, file.data});
    const SendPlan plan = planSend(text, images, files);
    if (!plan.clears)
        return false;
    // The plan decides whether the attachments travel with the message. For "# use tabs" with two
    // pictures its lists are empty, so the pictures are cleared below without being sent. The
    // copies must be taken before m_images and m_files are emptied.
    QList<ImageAttachment> sentImages = plan.images.isEmpty() ? QList<ImageAttachment>{} : m_images;
    QList<FileAttachment> sentFiles = plan.files.isEmpty() ? QList<FileAttachment>{} : m_files;
    m_images.clear();
    m_files.clear();
    emit attachmentsChanged();
    if (m_sync && !m_sessionId.isEmpty())
        m_sync->storage().updateSessionDraft(m_sessionId, QString());
    if (plan.sends)
        sendMessage(plan.text, std::move(sentImages), std::move(sentFiles));
    return true;
}

// Text and attachments come by value, since send() has already cleared the members and returns
// while this may still be waiting.
QCoro::Task<> SessionComposerModel::sendMessage(QString text, QList<ImageAttachment> images,
                                                QList<FileAttachment> files) {
    if (!m_sync)
        co_return;
    const LifeGuard::Token token = m_life.token();
    QList<OutgoingAttachment> outImages;
    for (const ImageAttachment& image : images)
        outImages.append({{}, QStringLiteral("image/jpeg"), image.data});
    QList<OutgoingAttachment> outFiles;
    for (const FileAttachment& file : files)
        outFiles.append({file.name, file.mimeType, file.data});
    QPointer<Sync> sync = m_sync;
    try {
        QCoro::Task<> call = sync->sendMessage(m_sessionId, text, QString(), outImages, outFiles);
        co_await std::move(call);
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        // The local echo already records the message; the engine reports its delivery.
    }
    // Reached after a failed send as well, so sent() means that the engine was given the message,
    // not that it was delivered.
    co_await stayAlive(token);
    emit sent();
}

void SessionComposerModel::addImages(const QList<QUrl>& urls) {
    prepare(Source::Images, localPaths(urls));
}

void SessionComposerModel::addFiles(const QList<QUrl>& urls) {
    prepare(Source::Files, localPaths(urls));
}

void SessionComposerModel::addDropped(const QList<QUrl>& urls) {
    prepare(Source::Dropped, localPaths(urls));
}

// Handles all three ways of attaching; the source only selects the worker function. Results are
// appended as each call finishes, so a small file added second can end up ahead of a large picture
// added first.
QCoro::Task<> SessionComposerModel::prepare(Source source, QStringList paths) {
    if (paths.isEmpty())
        co_return;
    const LifeGuard::Token token = m_life.token();
    // A counter instead of a flag, because calls may overlap: two of them take it to 2, the first
    // to finish brings it to 1, and preparing() stays true until the second is done.
    ++m_preparing;
    emit attachmentsChanged();
    // Decoding, scaling and reading run on the thread pool over a copy of the paths.
    auto work = source == Source::Images  ? prepareImages
                : source == Source::Files ? prepareFiles
                                          : prepareDropped;
    QFuture<PreparedAttachments> future = QtConcurrent::run(work, paths);
    const PreparedAttachments prepared = co_await future;
    // The model may have been destroyed while the pool was working, so no member is touched before
    // this check.
    co_await stayAlive(token);
    --m_preparing;
    m_images.append(prepared.images);
    m_files.append(prepared.files);
    emit attachmentsChanged();
    // Comes last, so the files that did fit are already attached when the user reads which ones
    // were skipped.
    if (!prepared.tooBig.isEmpty())
        emit alert(QStringLiteral("common.error"), skippedFilesMessage(prepared.tooBig));
}

void SessionComposerModel::removeImage(int index) {
    // QList::removeAt() needs a valid index, so one that no longer matches the list is ignored.
    if (index < 0 || index >= m_images.size())
        return;
    m_images.removeAt(index);
    emit attachmentsChanged();
}

void SessionComposerModel::removeFile(int index) {
    if (index < 0 || index >= m_files.size())
        return;
    m_files.removeAt(index);
    emit attachmentsChanged();
}

void SessionComposerModel::setPermissionMode(const QString& mode) {
    // No signal is emitted here: the getter reads the store, and the store's own change signal
    // reaches QML through watchStore().
    if (m_sync && !m_sessionId.isEmpty())
        m_sync->storage().updateSessionPermissionMode(m_sessionId, mode);
}

void SessionComposerModel::setModelMode(const QString& mode) {
    if (m_sync && !m_sessionId.isEmpty())
        m_sync->storage().updateSessionModelMode(m_sessionId, mode);
}

void SessionComposerModel::setEffortMode(const QString& mode) {
    if (m_sync && !m_sessionId.isEmpty())
        m_sync->storage().updateSessionEffortMode(m_sessionId, mode);
}

void SessionComposerModel::abort() {
    // The returned task may be dropped, as a QCoro task starts at once and runs on without its
    // handle.
    runAbort();
}

QCoro::Task<> SessionComposerModel::runAbort() {
    if (!m_sync || m_sessionId.isEmpty()) {
        emit abortFinished(false);
        co_return;
    }
    const LifeGuard::Token token = m_life.token();
    QCoro::Task<bool> call = abortSucceeds(m_sync, m_sessionId);
    // No value means that the 30 seconds ran out. That is reported as false, just like an abort
    // that failed, so QML cannot tell the two apart.
    const std::optional<bool> ok = co_await withTimeLimit(std::move(call), kAbortLimit);
    co_await stayAlive(token);
    emit abortFinished(ok.value_or(false));
}

} // namespace tandry::composer
