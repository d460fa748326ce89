#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tandry::rooms {

// The threads document kept parsed: one entry per thread with its own JSON text and a version that changes
// whenever the thread does, so that a write of one thread serialises only that thread and readers can keep
// what they derived from the others.
class ThreadIndex {
public:
    // Nothing when the document lacks either of its two arrays (it then reads as empty).
    static ThreadIndex fromDocument(const QJsonObject& document, quint64& nextVersion);

    const QList<QJsonObject>& threads() const { return m_threads; }
    const QStringList& order() const { return m_order; }
    std::optional<qsizetype> find(const QString& id) const;
    quint64 version(qsizetype position) const { return m_versions.at(position); }

    // Replaces the thread of the same id or adds it; `toFront` moves its id to the front of the order.
    void put(const QJsonObject& thread, bool toFront, quint64 version);
    // Threads of `previous` that are the same here keep their versions; returns the ids that changed, were
    // added or were removed.
    QStringList adoptVersions(const ThreadIndex& previous);
    // The document's compact JSON, exactly as QJsonDocument would write it.
    QString serialise();

private:
    QJsonObject m_rest; // any other top-level fields, kept as they were
    QList<QJsonObject> m_threads;
    QStringList m_order;
    QHash<QString, qsizetype> m_at; // first thread of each id
    QList<QString> m_texts;         // each thread's compact JSON; null until made
    QList<quint64> m_versions;
};

} // namespace tandry::rooms
