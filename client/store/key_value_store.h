#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace tandry {

// A small synchronous key-value store of text values, kept as one key-value document per instance
// (<folder>/<instance>.json, see KeyValueDocument). Reads and writes are served from memory at once; the file
// is rewritten atomically a moment later, so a burst of writes costs one file write. flush() (also run on
// destruction and when the application is about to quit) writes whatever is pending.
class KeyValueStore : public QObject {
    Q_OBJECT
public:
    KeyValueStore(const QString& folder, const QString& instance, QObject* parent = nullptr);
    ~KeyValueStore() override;

    std::optional<QString> get(const QString& key) const;
    void set(const QString& key, const QString& value);
    // A value made only when it is read or written out, for a large value that changes often and is read
    // rarely: a burst of changes costs one `make`. A later set() or setDeferred() replaces it. The maker
    // must stay valid until then (its owner reads the key once before it goes).
    void setDeferred(const QString& key, std::function<QString()> make);
    // Counts the changes of a key's value, so that whoever holds a copy can tell it was replaced without
    // reading it.
    quint64 generation(const QString& key) const { return generations_.value(key); }
    void remove(const QString& key);
    void clearAll();
    // Removes the copies of this store's file that were set aside unreadable (see KeyValueDocument).
    bool removeSetAsideCopies();
    QStringList keys() const { return values_.keys(); }

    // How long writes are gathered before the file is rewritten; 0 writes on the next event-loop turn.
    void setWriteDelay(int milliseconds) { timer_.setInterval(milliseconds); }
    bool hasPendingWrite() const { return dirty_; }
    // Writes pending changes now. Returns false when the file could not be written (changes stay pending).
    bool flush();

    QString filePath() const { return path_; }

private:
    void load();
    void scheduleWrite();
    void changed(const QString& key);
    void settle(const QString& key) const;

    QString path_;
    mutable QHash<QString, QString> values_;
    mutable QHash<QString, std::function<QString()>> deferred_;
    QHash<QString, quint64> generations_;
    quint64 nextGeneration_ = 1;
    QTimer timer_;
    bool dirty_ = false;
};

} // namespace tandry
