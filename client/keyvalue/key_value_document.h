#pragma once

#include <QJsonObject>
#include <QString>

namespace tandry {

// One small JSON object kept in one file, read and written whole: the server address setting and the store's
// local key-value instances live in such documents.
// - An absent file reads as the empty object.
// - A file that is there but does not read as a JSON object is set aside under the first free name of
//   "<file>.unreadable", "<file>.unreadable.1", "<file>.unreadable.2", ... (an older copy is never replaced)
//   and logged by its path only, never its contents; it then reads as the empty object, and the next write
//   cannot overwrite what may still be recovered from it. When it cannot be set aside, it stays in place and
//   every write fails until it reads again.
// - A write replaces the file atomically (a crash leaves the old document or the new one, never a mix), with
//   mode 0600 in a folder only the user may enter.
class KeyValueDocument {
public:
    explicit KeyValueDocument(QString path);

    const QString& path() const { return m_path; }
    // The name of the n-th copy set aside (counting from 0).
    QString asidePath(int n = 0) const;

    QJsonObject read() const;
    // False when the file could not be written, or an unreadable file in its place could not be set aside;
    // the file on disk is then as it was.
    bool write(const QJsonObject& document) const;
    // Removes every copy set aside (a sign-out takes them with the documents they were); other files are
    // left. False when one could not be removed.
    bool removeAsideCopies() const;

private:
    // False when a file is there that does not read as a JSON object; an absent file loads as empty.
    bool load(QJsonObject& out) const;
    void setAside() const;

    static constexpr int kMaxAsideCopies = 1000; // past this many, a new unreadable file stays in place

    QString m_path;
};

} // namespace tandry
