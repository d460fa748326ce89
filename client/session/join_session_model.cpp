/*
 * Finds a share link, previews it and joins its session, telling the screen by signals what to
 * show and where to go. start() settles on a link and sets off preview(), whose answer join()
 * needs before it does anything. An owner is sent straight to the session; for others runJoin()
 * makes the request. Both coroutines take a life token first and pass stayAlive() before they
 * touch members again, since the screen may close while a request runs. The launch address is
 * shared by the whole process and also carries a link from one join screen to the next.
 */
#include "session/join_session_model.h"

#include "connection/http.h"
#include "connection/tandry_error.h"
#include "session/session_info_texts.h"
#include "sync/sharing.h"
#include "sync/sync.h"
#include "text/translations.h"

#include <QUrl>

namespace tandry {

namespace {

// The address the program was opened with, until a join screen takes it.
QString& launchAddress() {
    static QString address;
    return address;
}

QString text(const QVariantMap& params, const char* key) {
    return params.value(QString::fromUtf8(key)).toString();
}

} // namespace

std::optional<SessionShareLink> joinLinkFromAddress(const QVariantMap& routeParams) {
    const QString token = text(routeParams, "t");
    const QString fragment = text(routeParams, "fragment");
    if (token.isEmpty() || fragment.isEmpty())
        return std::nullopt;
    // Encoding keeps a `#` or `&` inside the token from ending it early: "a#b" goes in as "a%23b".
    // The fragment is added as it came.
    return parseSessionShareLink(QStringLiteral("?t=") + QString::fromLatin1(QUrl::toPercentEncoding(token)) +
                                 QStringLiteral("#") + fragment);
}

std::optional<SessionShareLink> joinLinkFromQuery(const QVariantMap& routeParams) {
    const QString token = text(routeParams, "t");
    const QString key = text(routeParams, "k");
    if (token.isEmpty() || key.isEmpty())
        return std::nullopt;
    return SessionShareLink{token, key};
}

JoinSessionModel::JoinSessionModel(QObject* parent)
    : QObject(parent) {
}

JoinSessionModel::~JoinSessionModel() {
    // Ends the guard while the other members still exist, for a coroutine that is waiting at this
    // moment.
    m_life.end();
}

void JoinSessionModel::setLaunchAddress(const QString& address) {
    launchAddress() = address;
}

void JoinSessionModel::setSync(Sync* engine) {
    if (engine == m_sync)
        return;
    m_sync = engine;
    emit inputChanged();
}

void JoinSessionModel::setRouteParams(const QVariantMap& params) {
    if (params == m_routeParams)
        return;
    m_routeParams = params;
    emit inputChanged();
}

void JoinSessionModel::setCleansAddress(bool cleans) {
    if (cleans == m_cleansAddress)
        return;
    m_cleansAddress = cleans;
    emit inputChanged();
}

QString JoinSessionModel::state() const {
    // These come before the link test because a screen that is leaving, or has not started, has no
    // link yet and would otherwise show as "invalid".
    if (!m_started || m_leaving || m_pending)
        return QStringLiteral("checking");
    if (!m_link || !m_preview)
        return QStringLiteral("invalid");
    return QStringLiteral("preview");
}

QString JoinSessionModel::description() const {
    const QString owner = m_preview ? m_preview->value(QStringLiteral("ownerName")).toString() : QString();
    return owner.isEmpty() ? t(QStringLiteral("sessionShare.joinDescription"))
                           : t(QStringLiteral("sessionShare.joinDescriptionNamed"), {{"name", owner}});
}

QString JoinSessionModel::roleText() const {
    return m_preview ? shareRoleText(m_preview->value(QStringLiteral("role")).toString()) : QString();
}

void JoinSessionModel::start() {
    // Later calls do nothing, even after an input has changed, so the sync, the route parameters
    // and cleansAddress must be set before the first one.
    if (m_started)
        return;
    m_started = true;
    if (const auto fromAddress = joinLinkFromAddress(m_routeParams)) {
        if (m_cleansAddress) {
            // The key leaves the address (and the history entry) at once; the screen that replaces this one
            // reads the link from the hand-over.
            launchAddress() = QStringLiteral("?t=") +
                              QString::fromLatin1(QUrl::toPercentEncoding(fromAddress->token)) +
                              QStringLiteral("#k=") + fromAddress->key;
            // Set before changed() goes out: m_link stays empty on this path, and state() must
            // still answer "checking".
            m_leaving = true;
            emit changed();
            emit replaceRequested(QStringLiteral("/session/join"));
            return;
        }
        m_link = fromAddress;
    } else if (!launchAddress().isEmpty()) {
        m_link = parseSessionShareLink(launchAddress());
        // Used up even when it does not parse, so no later join screen picks it up; the query
        // values then get their turn.
        launchAddress().clear();
    }
    if (!m_link)
        m_link = joinLinkFromQuery(m_routeParams);
    // A QCoro task runs at once up to its first suspension, so m_pending or m_error is normally
    // set by the time changed() is emitted below.
    if (m_link)
        preview();
    emit changed();
}

QCoro::Task<> JoinSessionModel::preview() {
    const auto life = m_life.token();
    if (!m_sync) {
        m_error = t(QStringLiteral("sessionShare.invalidLinkDescription"));
        co_return;
    }
    m_pending = true;
    const QString token = m_link->token;
    std::optional<QJsonObject> result;
    QString failure;
    try {
        result = co_await whileAlive(life, sessionSharePreview(*m_sync, token));
    } catch (const std::exception& error) {
        // Only noted here: C++ allows no co_await inside a handler, and the life check has to come
        // before the members are written.
        failure = errorMessage(error);
    }
    co_await stayAlive(life);
    m_pending = false;
    // Empty after a failure, which makes state() "invalid" with m_error as its explanation.
    m_preview = result;
    m_error = failure;
    emit changed();
}

void JoinSessionModel::join() {
    if (m_busy || !m_preview || !m_link || !m_sync)
        return;
    // The owner needs no join request, only the way to the session.
    if (m_preview->value(QStringLiteral("isOwner")).toBool()) {
        const QString sessionId = m_preview->value(QStringLiteral("sessionId")).toString();
        if (sessionId.isEmpty())
            failJoin(t(QStringLiteral("sessionShare.joinFailed")));
        else
            emit replaceRequested(QStringLiteral("/session/") + pathSegment(sessionId));
        return;
    }
    runJoin();
}

QCoro::Task<> JoinSessionModel::runJoin() {
    const auto life = m_life.token();
    m_busy = true;
    emit changed();
    // Copies in the coroutine's frame, independent of m_link while the request is under way.
    const QString token = m_link->token;
    const QString key = m_link->key;
    QJsonObject answer;
    QString failure;
    try {
        answer = co_await whileAlive(life, sessionShareJoin(*m_sync, token, key));
    } catch (const std::exception& error) {
        failure = errorMessage(error);
        // Below, a null `failure` means success, so an error without a message is given a text
        // here.
        if (failure.isEmpty())
            failure = t(QStringLiteral("sessionShare.joinFailed"));
    }
    co_await stayAlive(life);
    // Cleared before the alert goes out, so that join() can be tried again after a failure.
    m_busy = false;
    emit changed();
    // An answer that names no session opens nothing: it failed.
    const QString sessionId = answer.value(QStringLiteral("sessionId")).toString();
    if (failure.isNull() && sessionId.isEmpty())
        failure = t(QStringLiteral("sessionShare.joinFailed"));
    if (!failure.isNull()) {
        failJoin(failure);
        co_return;
    }
    emit replaceRequested(QStringLiteral("/session/") + pathSegment(sessionId));
}

void JoinSessionModel::failJoin(const QString& message) {
    emit dialogRequested(QVariantMap{{"title", t(QStringLiteral("common.error"))}, {"message", message}});
}

} // namespace tandry
