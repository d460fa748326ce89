/*
 * Writes, reads and removes whole files, reporting failure through the return value.
 */
#include "connection/private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tandry {

bool writePrivateFile(const QString& path, const QByteArray& contents) {
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        return false;
    // mkpath also succeeds for a folder that already exists, so its mode is narrowed here too.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Restrict the temporary file before any byte reaches it; the rename keeps the mode.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    if (file.write(contents) != contents.size())
        return false;
    // Only commit replaces the target; an earlier return discards the temporary file and leaves
    // the old contents in place.
    return file.commit();
}

std::optional<QByteArray> readPrivateFile(const QString& path) {
    QFile file(path);
    // An empty file gives an empty array, not nullopt.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool removePrivateFile(const QString& path) {
    return !QFile::exists(path) || QFile::remove(path);
}

} // namespace tandry
