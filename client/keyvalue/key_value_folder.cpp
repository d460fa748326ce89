#include "keyvalue/key_value_folder.h"

#include "keyvalue/key_value_document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSaveFile>
#include <QUrl>

namespace tandry {

namespace {

const QLatin1String kSuffix(".json");

// Every character that could make a name reach outside the folder ("/", ".", "..") is encoded.
QString fileNameOf(const QString& key) {
    return QString::fromLatin1(QUrl::toPercentEncoding(key, QByteArray(), ".~")) + kSuffix;
}

} // namespace

KeyValueFolder::KeyValueFolder(QString folder, const QString& formerDocument)
    : m_folder(std::move(folder))
    , m_formerDocument(formerDocument) {
    if (!m_formerDocument.isEmpty() && QFileInfo::exists(m_formerDocument))
        moveIn(m_formerDocument);
}

QString KeyValueFolder::pathOf(const QString& key) const {
    return m_folder + QLatin1Char('/') + fileNameOf(key);
}

QStringList KeyValueFolder::keys() const {
    QStringList keys;
    const QStringList names =
        QDir(m_folder).entryList({QStringLiteral("*.json")}, QDir::Files | QDir::NoSymLinks | QDir::Hidden);
    for (const QString& name : names)
        keys.append(
            QString::fromUtf8(QByteArray::fromPercentEncoding(name.chopped(kSuffix.size()).toLatin1())));
    return keys;
}

std::optional<QString> KeyValueFolder::get(const QString& key) const {
    if (key.isEmpty())
        return std::nullopt;
    QFile file(pathOf(key));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

bool KeyValueFolder::set(const QString& key, const QString& value) {
    if (key.isEmpty() || !QDir().mkpath(m_folder))
        return false;
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(pathOf(key));
    // Unbuffered: a short write (a full disk) shows in write()'s count; a buffered one is lost in commit(),
    // which then keeps the cut file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // Restricted before any byte reaches it; the rename keeps the mode. commit() flushes it to the disk.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    const QByteArray bytes = value.toUtf8();
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

bool KeyValueFolder::remove(const QString& key) {
    if (key.isEmpty())
        return true;
    const QString path = pathOf(key);
    return QFile::remove(path) || !QFileInfo(path).exists();
}

void KeyValueFolder::clearAll() {
    QDir(m_folder).removeRecursively();
    // Values that could not move in yet would otherwise move in on the next start, after a sign-out.
    if (!m_formerDocument.isEmpty())
        QFile::remove(m_formerDocument);
}

void KeyValueFolder::moveIn(const QString& formerDocument) {
    const KeyValueDocument document(formerDocument);
    const QJsonObject former = document.read(); // an unreadable one is set aside, as its store would have
    QJsonObject left;
    for (auto it = former.begin(); it != former.end(); ++it) {
        // Only text values were ever read from it; a file already here is the newer (an earlier move that
        // ended before the document was rewritten).
        if (!it.value().isString() || QFileInfo::exists(pathOf(it.key())) ||
            set(it.key(), it.value().toString()))
            continue;
        left.insert(it.key(), it.value());
    }
    if (left.isEmpty())
        QFile::remove(formerDocument);
    else
        document.write(left);
}

} // namespace tandry
