#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tandry {

// Text values kept one per file in a folder of their own (<folder>/<key, percent-encoded>.json, mode 0600, in
// a folder only the user may enter). Each value is written atomically and flushed to the disk on its own, and
// nothing else is read or written for it: keeping or dropping a value costs the same however many are kept.
// Nothing is held in memory (the values may be large and are read rarely).
class KeyValueFolder {
public:
    // `formerDocument`, when given and present: a key-value document (KeyValueDocument) whose text values an
    // earlier version kept; they move into the folder here. What cannot be moved stays in that document, to
    // move on the next start, and the document goes once it is empty.
    explicit KeyValueFolder(QString folder, const QString& formerDocument = QString());

    const QString& folder() const { return m_folder; }
    QStringList keys() const;
    std::optional<QString> get(const QString& key) const;
    // False when the value could not be written; any earlier value of the key is then as it was.
    bool set(const QString& key, const QString& value);
    // False when the key's file is there and could not be removed.
    bool remove(const QString& key);
    // Removes every value, and the folder (and what is left of the former document).
    void clearAll();

private:
    QString pathOf(const QString& key) const;
    void moveIn(const QString& formerDocument);

    QString m_folder;
    QString m_formerDocument;
};

} // namespace tandry
