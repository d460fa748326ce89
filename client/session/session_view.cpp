/*
 * Turns a session pointer and a data-ready flag into what the session screen shows. The header
 * starts from the chosen screen state, so both always agree on whether the session is loading,
 * gone or present.
 */
#include "session/session_view.h"

#include "store/session_helpers.h"
#include "text/translations.h"

namespace tandry::session {

ScreenState screenState(bool dataReady, const Session* session) {
    // Readiness is tested first: a null session means deleted only once the data is in, otherwise
    // it still counts as loading.
    if (!dataReady)
        return ScreenState::Loading;
    return session ? ScreenState::Body : ScreenState::Deleted;
}

SessionHeader sessionHeader(bool dataReady, const Session* session) {
    SessionHeader header;
    switch (screenState(dataReady, session)) {
    case ScreenState::Loading:
        return header;
    case ScreenState::Deleted:
        header.title = t(QStringLiteral("errors.sessionDeleted"));
        // Connected is true here too, because the data is ready; the avatar and subtitle stay
        // empty.
        header.connected = true;
        return header;
    case ScreenState::Body:
        break;
    }
    header.title = getSessionName(*session);
    if (header.title.isEmpty()) // metadata without a summary or a usable path
        header.title = t(QStringLiteral("status.unknown"));
    const QString path = session->metadataText(QStringLiteral("path"));
    if (!path.isEmpty())
        header.subtitle = formatPathRelativeToHome(path, session->metadataText(QStringLiteral("homeDir")));
    header.avatarId = getSessionAvatarId(*session);
    header.flavor = session->metadataText(QStringLiteral("flavor"));
    header.online = session->presence() == QJsonValue(QStringLiteral("online"));
    header.connected = true;
    return header;
}

QString machineIconFor(const QString& os) {
    // Lower-casing makes the match ignore case: "Windows" becomes "windows", which contains "win"
    // and gives "desktop".
    const QString name = os.toLower();
    if (name.contains(u"darwin") || name.contains(u"mac"))
        return QStringLiteral("laptop");
    if (name.contains(u"win"))
        return QStringLiteral("desktop");
    if (name.contains(u"linux"))
        return QStringLiteral("terminal");
    return QStringLiteral("chip");
}

bool controlledByUser(const Session& session) {
    // A missing value reads as false.
    return session.agentState.value(QStringLiteral("controlledByUser")).toBool();
}

} // namespace tandry::session
