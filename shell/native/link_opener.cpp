/*
 * Completes link text into an address with a scheme, and supplies the opener that passes a
 * finished address to the desktop.
 */
#include "native/link_opener.h"

#include <QDesktopServices>
#include <QRegularExpression>

namespace tandry::shell {

QString normalizeExternalUrl(const QString& text) {
    static const QRegularExpression withScheme(QStringLiteral("^[a-z][a-z0-9+.-]*://"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression mailOrPhone(QStringLiteral("^(mailto|tel):"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QString trimmed = text.trimmed();
    if (withScheme.match(trimmed).hasMatch() || mailOrPhone.match(trimmed).hasMatch())
        return trimmed;
    return QStringLiteral("https://") + trimmed;
}

UrlOpener systemUrlOpener() {
    return [](const QUrl& url) {
        return QDesktopServices::openUrl(url);
    };
}

} // namespace tandry::shell
