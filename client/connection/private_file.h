#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace tandry {

// Files that only the user may read: written atomically with mode 0600, in a folder created with mode 0700.
bool writePrivateFile(const QString& path, const QByteArray& contents);
std::optional<QByteArray> readPrivateFile(const QString& path);
bool removePrivateFile(const QString& path);

// A JSON object document; an absent or unreadable file reads as an empty object.
QJsonObject readJsonObjectFile(const QString& path);
bool writePrivateJsonFile(const QString& path, const QJsonObject& document);

} // namespace tandry
