#include "markdown/youtube.h"

#include <QRegularExpression>

namespace tandry::markdown {

namespace {
// The service's hosts.
constexpr auto kMainHost = "youtube\\.com";
constexpr auto kShortHost = "youtu\\.be";
const QString kThumbnailHost = QStringLiteral("https://img.youtube.com");
const QString kEmbedHost = QStringLiteral("https://www.youtube.com");
const QString kWatchHost = QStringLiteral("https://www.youtube.com");
} // namespace

QStringList extractYouTubeIds(QStringView text) {
    // The parameters before "v=" stop at a "?": a run of links without blanks between them is then read link
    // by link, rather than each link's parameters being looked for up to the end of the run.
    static const QRegularExpression pattern(
        QStringLiteral(
            "(?:%1/(?:watch\\?(?:[^\\s#&?]*&)*v=|(?:embed|shorts|v|live)/)|%2/)([A-Za-z0-9_-]{11})")
            .arg(QLatin1String(kMainHost), QLatin1String(kShortHost)),
        QRegularExpression::CaseInsensitiveOption);
    QStringList ids;
    if (!text.contains(u"youtu", Qt::CaseInsensitive))
        return ids;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QString id = it.next().captured(1);
        if (!ids.contains(id))
            ids.append(id);
    }
    return ids;
}

QString youTubeThumbnail(const QString& id, const QString& origin) {
    return (origin.isEmpty() ? kThumbnailHost : origin) + QStringLiteral("/vi/") + id +
           QStringLiteral("/hqdefault.jpg");
}

QString youTubeEmbedUrl(const QString& id, const QString& origin) {
    return (origin.isEmpty() ? kEmbedHost : origin) + QStringLiteral("/embed/") + id +
           QStringLiteral("?autoplay=1&playsinline=1&rel=0&modestbranding=1");
}

QString youTubeWatchUrl(const QString& id) {
    return kWatchHost + QStringLiteral("/watch?v=") + id;
}

} // namespace tandry::markdown
