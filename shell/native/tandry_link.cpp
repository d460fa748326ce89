#include "native/tandry_link.h"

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
    return std::nullopt;
}

} // namespace tandry::shell
