/*
 * Builds the route that opens a file; the two-value arg() fills both places in one pass, so
 * percent signs in the encoded session id are left alone.
 */
#include "filestypes.h"

#include "files/file_paths.h"

#include <QUrl>

namespace tandry {

QString FileIconsQml::fileRoute(const QString& sessionId, const QString& fullPath) const {
    return QStringLiteral("/session/%1/file?path=%2")
        .arg(QString::fromUtf8(QUrl::toPercentEncoding(sessionId)),
             QString::fromUtf8(QUrl::toPercentEncoding(encodePathParameter(fullPath))));
}

} // namespace tandry
