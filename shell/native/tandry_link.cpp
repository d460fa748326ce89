#include "native/tandry_link.h"

#include <QRegularExpression>
#include <QUrl>

namespace tandry::shell {

std::optional<QString> routeForTandryLink(const QString& link) {
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("tandry"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString host = url.host().toLower();
    const QString path = url.path(QUrl::FullyEncoded);
    if (host == QLatin1String("new") && (path.isEmpty() || path == QLatin1String("/")))
        return QStringLiteral("/new");
    if (host == QLatin1String("session")) {
        const QString id = path.mid(1);
        // One non-empty segment: the session id, kept percent-encoded so it cannot add route segments.
        if (path.startsWith(QLatin1Char('/')) && !id.isEmpty() && !id.contains(QLatin1Char('/')))
            return QStringLiteral("/session/") + id;
    }
    if (host == QLatin1String("terminal") && (path.isEmpty() || path == QLatin1String("/"))) {
        // The key, base64url: anything else in the query or a fragment is no key this screen can read.
        const QString key = url.query(QUrl::FullyEncoded);
        static const QRegularExpression keyCharacters(QStringLiteral("^[A-Za-z0-9_\\-=]*$"));
        if (url.hasFragment() || !keyCharacters.match(key).hasMatch())
            return std::nullopt;
        return key.isEmpty() ? QStringLiteral("/terminal") : QStringLiteral("/terminal?") + key;
    }
    return std::nullopt;
}

} // namespace tandry::shell
