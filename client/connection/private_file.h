#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace tandry {

// Files that only the user may read: written atomically with mode 0600, in a folder created with mode 0700.
bool writePrivateFile(const QString& path, const QByteArray& contents);
std::optional<QByteArray> readPrivateFile(const QString& path);
bool removePrivateFile(const QString& path);

} // namespace tandry
