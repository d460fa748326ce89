/*
 * Keeps the threads document as parallel lists of threads, JSON texts and versions, with a hash
 * from id to position. `fromDocument` fills them with fresh versions, and `adoptVersions` can then
 * take over versions and texts from an earlier index for threads that are equal. `put` clears the
 * text of the thread it replaces, and `serialise` makes only the texts that are missing before
 * joining them all.
 */
#include "rooms/thread_index.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tandry::rooms {
namespace {

QString compact(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// `"key":value` as it stands inside a compact object.
QString member(const QString& key, const QJsonValue& value) {
    const QString text = compact(QJsonObject{{key, value}});
    // Cuts off the outer braces: `{"a":1}` has 7 characters, and the 5 from position 1 are
    // `"a":1`.
    return text.mid(1, text.size() - 2);
}

} // namespace

ThreadIndex ThreadIndex::fromDocument(const QJsonObject& document, quint64& nextVersion) {
    ThreadIndex index;
    if (!document.value("threads").isArray() || !document.value("threadOrder").isArray())
        return index;
    index.m_rest = document;
    index.m_rest.remove("threads");
    index.m_rest.remove("threadOrder");
    for (const QJsonValue& value : document.value("threadOrder").toArray())
        if (value.isString())
            index.m_order.append(value.toString());
    const QJsonArray threads = document.value("threads").toArray();
    index.m_threads.reserve(threads.size());
    for (const QJsonValue& value : threads) {
        if (!value.isObject())
            continue;
        const QJsonObject thread = value.toObject();
        const QString id = thread.value("id").toString();
        // With duplicate ids the hash keeps the first position, so `find` and `put` reach that
        // one, while the later copies stay in the list and are still written out.
        if (!index.m_at.contains(id))
            index.m_at.insert(id, index.m_threads.size());
        // The three lists must grow together, since one position indexes them all.
        index.m_threads.append(thread);
        index.m_texts.append(QString());
        index.m_versions.append(nextVersion++);
    }
    return index;
}

std::optional<qsizetype> ThreadIndex::find(const QString& id) const {
    const auto found = m_at.constFind(id);
    if (found == m_at.cend())
        return std::nullopt;
    return *found;
}

void ThreadIndex::put(const QJsonObject& thread, bool toFront, quint64 version) {
    const QString id = thread.value("id").toString();
    if (const auto position = find(id)) {
        m_threads[*position] = thread;
        // A null text tells `serialise` to make it again; leaving the old one would write the
        // thread as it was before.
        m_texts[*position] = QString();
        m_versions[*position] = version;
    } else {
        m_at.insert(id, m_threads.size());
        m_threads.append(thread);
        m_texts.append(QString());
        m_versions.append(version);
    }
    // Without `toFront` the order is left alone, so a new thread's id is not listed there. With
    // it, putting b into a, b, c gives b, a, c.
    if (toFront) {
        m_order.removeAll(id);
        m_order.prepend(id);
    }
}

QStringList ThreadIndex::adoptVersions(const ThreadIndex& previous) {
    QStringList changed;
    for (qsizetype i = 0; i < m_threads.size(); ++i) {
        const QString id = m_threads[i].value("id").toString();
        const auto before = previous.find(id);
        if (before && previous.m_threads.at(*before) == m_threads[i]) {
            // Version and text move together: the thread is equal by value, so its earlier JSON
            // still holds and need not be made again.
            m_versions[i] = previous.m_versions.at(*before);
            m_texts[i] = previous.m_texts.at(*before);
        } else if (!changed.contains(id)) {
            changed.append(id);
        }
    }
    // The first loop sees only threads present now, so ids that have gone are collected here. A
    // change in the order alone is not reported.
    for (const QJsonObject& thread : previous.m_threads) {
        const QString id = thread.value("id").toString();
        if (!m_at.contains(id) && !changed.contains(id))
            changed.append(id);
    }
    return changed;
}

QString ThreadIndex::serialise() {
    qsizetype size = 0;
    for (qsizetype i = 0; i < m_threads.size(); ++i) {
        if (m_texts[i].isNull())
            m_texts[i] = compact(m_threads[i]);
        size += m_texts[i].size() + 1;
    }
    QJsonObject shell = m_rest;
    shell.insert("threadOrder", QJsonArray::fromStringList(m_order));
    // The empty array only holds the place of the key. `QJsonObject` iterates in key order, so the
    // joined texts go where `QJsonDocument` would have put them.
    shell.insert("threads", QJsonArray{});
    QString out;
    // An estimate that saves reallocations; the string still grows if it is too small.
    out.reserve(size + 64 + m_order.size() * 40);
    out += u'{';
    bool first = true;
    for (auto it = shell.constBegin(); it != shell.constEnd(); ++it) {
        if (!first)
            out += u',';
        first = false;
        if (it.key() != u"threads") {
            out += member(it.key(), it.value());
            continue;
        }
        out += QStringLiteral("\"threads\":[");
        for (qsizetype i = 0; i < m_texts.size(); ++i) {
            if (i > 0)
                out += u',';
            out += m_texts[i];
        }
        out += u']';
    }
    out += u'}';
    return out;
}

} // namespace tandry::rooms
