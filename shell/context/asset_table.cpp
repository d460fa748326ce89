/*
 * Lists the files under a resource root once, in the constructor, then answers lookups from that
 * hash: resolve turns a request path into a key, and read opens the resource stored under that
 * key.
 */
#include "context/asset_table.h"

#include <QDirIterator>
#include <QFile>
#include <QUrl>

namespace tandry::shell {

namespace {
// Our pages are QML files; the web-style ".html" fallbacks look for these instead.
const QString pageSuffix = QStringLiteral(".qml");
} // namespace

AssetTable::AssetTable(const QString& resourceRoot, const QString& rootPage)
    : m_rootPage(rootPage) {
    QDirIterator it(resourceRoot, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The leading slash stays in the key: ":/fixture/docs/Main.qml" under ":/fixture" gives
        // "/docs/Main.qml".
        m_files.insert(path.mid(resourceRoot.size()), path);
    }
}

std::optional<QString> AssetTable::resolve(const QString& requestPath) const {
    QString path = requestPath;
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    path = QUrl::fromPercentEncoding(path.toUtf8());
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.isEmpty())
        path = m_rootPage;

    const QString key = QLatin1Char('/') + path;
    // The order decides: "/docs" is tried as "/docs", "/docs.qml", "/docs/Main.qml", then
    // "/Main.qml", so nullopt means that even the root page is absent.
    for (const QString& candidate :
         {key, key + pageSuffix, key + QLatin1Char('/') + m_rootPage, QLatin1Char('/') + m_rootPage}) {
        if (m_files.contains(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<QByteArray> AssetTable::read(const QString& requestPath) const {
    const auto key = resolve(requestPath);
    if (!key)
        return std::nullopt;
    QFile file(m_files.value(*key));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace tandry::shell
