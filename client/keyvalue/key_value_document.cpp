#include "keyvalue/key_value_document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSaveFile>

namespace tandry {

namespace {
Q_LOGGING_CATEGORY(lcKeyValue, "tandry.keyvalue")
}

KeyValueDocument::KeyValueDocument(QString path)
    : m_path(std::move(path)) {
}

QString KeyValueDocument::asidePath(int n) const {
    const QString first = m_path + QStringLiteral(".unreadable");
    return n == 0 ? first : first + QLatin1Char('.') + QString::number(n);
}

QJsonObject KeyValueDocument::read() const {
    QJsonObject document;
    if (!load(document))
        setAside();
    return document;
}

bool KeyValueDocument::load(QJsonObject& out) const {
    QFile file(m_path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return false;
    out = document.object();
    return true;
}

void KeyValueDocument::setAside() const {
    // Every copy set aside may be the only one of what the user stored: the first free name is taken, and
    // the rename never replaces a file that appeared there meanwhile.
    for (int n = 0; n < kMaxAsideCopies; ++n) {
        const QString aside = asidePath(n);
        if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink())
            continue;
        // The contents may hold anything the user stored: only the path goes to the log.
        if (QFile::rename(m_path, aside)) {
            qCWarning(lcKeyValue) << "An unreadable document was set aside as" << aside;
            return;
        }
        if (!QFileInfo::exists(aside))
            break; // not a name taken in the meantime: this file cannot be moved
    }
    qCWarning(lcKeyValue) << "An unreadable document could not be set aside:" << m_path;
}

bool KeyValueDocument::removeAsideCopies() const {
    const QFileInfo document(m_path);
    const QString first = document.fileName() + QStringLiteral(".unreadable");
    bool removed = true;
    const QDir dir = document.absoluteDir();
    for (const QFileInfo& entry :
         dir.entryInfoList({first + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System)) {
        // Only the names setAside gives: the first, or the first followed by "." and a number.
        const QString rest = entry.fileName().mid(first.size());
        bool numbered = false;
        if (!rest.isEmpty() && rest.startsWith(QLatin1Char('.')))
            rest.mid(1).toInt(&numbered);
        if ((rest.isEmpty() || numbered) && !QFile::remove(entry.filePath()))
            removed = false;
    }
    return removed;
}

bool KeyValueDocument::write(const QJsonObject& document) const {
    // What is there and cannot be read is set aside first; when it cannot be, it stays and the write fails.
    QJsonObject current;
    if (!load(current)) {
        setAside();
        if (QFile::exists(m_path))
            return false;
    }
    const QString dir = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(dir))
        return false;
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(m_path);
    // Unbuffered: a short write (a full disk) shows in write()'s count; a buffered one is lost in commit(),
    // which then keeps the cut file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // Restrict the temporary file before any byte reaches it; the rename keeps the mode.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    const QByteArray bytes = QJsonDocument(document).toJson(QJsonDocument::Compact);
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

} // namespace tandry
