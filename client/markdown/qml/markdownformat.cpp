/*
 * Builds the rich text that QML shows for a block's spans, and hands questions about videos and
 * images to the markdown, player and image provider functions. The spans come as a list of maps,
 * and html() unpacks its style map into the arguments of spansHtml(). There each span is wrapped
 * from the inside out: code, italic, bold, then link. The thumbnail and embed addresses also
 * depend on the two origins held by the object.
 */
#include "markdownformat.h"

#include "embeddedplayer.h"
#include "remoteimageprovider.h"

#include "markdown/blocks.h"
#include "markdown/youtube.h"

namespace tandry {

QString spansHtml(const QVariantList& spans, const QColor& link, bool underline, const QColor& codeBackground,
                  const QString& monoFamily) {
    QString html;
    html.reserve(64 * spans.size());
    for (const QVariant& v : spans) {
        const QVariantMap span = v.toMap();
        // Escaped before any tag is added, so that only the tags written below act as markup: a
        // span reading "a < b" shows just that.
        const QString text = span.value(QStringLiteral("text")).toString().toHtmlEscaped();
        const QString url = span.value(QStringLiteral("url")).toString();
        QString piece = text;
        // The strings go in through a single arg() call, which does not look for place markers in
        // what it inserts: code such as "%1" stays as written. The hard blanks pad the background
        // at both sides.
        if (span.value(QStringLiteral("code")).toBool()) {
            piece =
                QStringLiteral("<span style=\"font-family:'%1'; background-color:%2;\">&nbsp;%3&nbsp;</span>")
                    .arg(monoFamily.toHtmlEscaped(), codeBackground.name(QColor::HexArgb), text);
        }
        if (span.value(QStringLiteral("italic")).toBool())
            piece = QStringLiteral("<i>") + piece + QStringLiteral("</i>");
        // Bold is the semi-bold face the program carries (a heavier weight would fall back to another
        // family). Links are drawn in regular weight, in bold text and headers too.
        if (span.value(QStringLiteral("bold")).toBool() && url.isEmpty())
            piece = QStringLiteral("<span style=\"font-weight:600;\">") + piece + QStringLiteral("</span>");
        // The link goes around the styles already added, so an italic code link keeps both. A bold
        // one gets no 600 weight above, and 400 here.
        if (!url.isEmpty()) {
            piece = QStringLiteral(
                        "<a href=\"%1\" style=\"color:%2; font-weight:400; text-decoration:%3;\">%4</a>")
                        .arg(url.toHtmlEscaped(), link.name(QColor::HexArgb),
                             underline ? QStringLiteral("underline") : QStringLiteral("none"), piece);
        }
        html += piece;
    }
    // Blanks stay as written (`git  log`), as in the plain text; lines still wrap at them.
    return QStringLiteral("<span style=\"white-space:pre-wrap;\">") + html + QStringLiteral("</span>");
}

QString MarkdownFormat::html(const QVariantList& spans, const QVariantMap& style) const {
    return spansHtml(spans, style.value(QStringLiteral("link")).value<QColor>(),
                     style.value(QStringLiteral("underline")).toBool(),
                     style.value(QStringLiteral("codeBackground")).value<QColor>(),
                     style.value(QStringLiteral("mono")).toString());
}

// Neither escapes the text nor pads code, unlike html().
QString MarkdownFormat::plain(const QVariantList& spans) const {
    QString text;
    for (const QVariant& v : spans)
        text += v.toMap().value(QStringLiteral("text")).toString();
    return text;
}

QString MarkdownFormat::youTubeThumbnail(const QString& id) const {
    return markdown::youTubeThumbnail(id, m_thumbnailOrigin);
}

QString MarkdownFormat::youTubeEmbedUrl(const QString& id) const {
    return markdown::youTubeEmbedUrl(id, m_embedOrigin);
}

bool MarkdownFormat::embeddedPlayers() const {
    return embeddedPlayersAvailable();
}

QString MarkdownFormat::youTubeWatchUrl(const QString& id) const {
    return markdown::youTubeWatchUrl(id);
}

bool MarkdownFormat::isLoadableImage(const QString& src) const {
    return markdown::isShownImageAddress(src);
}

QString MarkdownFormat::imageSource(const QString& src) const {
    return remoteImageSource(src);
}

} // namespace tandry
