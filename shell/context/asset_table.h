#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

namespace tandry::shell {

// The program's embedded client files (QML, fonts, images), compiled in as Qt resources and indexed once so
// that a lookup by path takes constant time. Paths that are not files fall back to the root page, so any
// route path resolves.
class AssetTable {
public:
    // resourceRoot: e.g. ":/qt/qml/Tandry/Shell"; rootPage: the file served for "/" and unknown routes.
    AssetTable(const QString& resourceRoot, const QString& rootPage);

    // The key ("/Main.qml") of the file a request path resolves to, or nullopt when nothing matches.
    std::optional<QString> resolve(const QString& requestPath) const;
    // The bytes of the file a request path resolves to.
    std::optional<QByteArray> read(const QString& requestPath) const;

    qsizetype size() const { return m_files.size(); }
    QList<QString> keys() const { return m_files.keys(); }

private:
    QHash<QString, QString> m_files; // key with leading "/" -> resource path
    QString m_rootPage;
};

} // namespace tandry::shell
