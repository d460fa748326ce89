/*
 * Mirrors the lines of a Log into a Qt list model, but only while someone watches. show() and
 * hide() count viewers: the first one fills the rows and subscribes, the last one unsubscribes and
 * empties them. In between, follow() turns log changes into row changes. seed(), addTestEntry()
 * and clear() act on the log itself, and watched rows catch up through the subscription.
 */
#include "dev/log_feed.h"

#include "connection/log.h"
#include "dev/dev_texts.h"

#include <QLocale>
#include <QTime>

namespace tandry {

LogFeed::LogFeed(Log* log, QObject* parent)
    : QAbstractListModel(parent) {
    if (!log) {
        m_own = std::make_unique<Log>();
        log = m_own.get();
    }
    setLog(log);
}

LogFeed::~LogFeed() {
    // The callback holds this, so it must be withdrawn before the feed is gone.
    if (m_unsubscribe)
        m_unsubscribe();
}

void LogFeed::setLog(Log* log) {
    stopFollowing();
    m_log = log;
    if (following())
        startFollowing();
}

void LogFeed::show() {
    if (m_viewers++ == 0)
        startFollowing();
}

void LogFeed::hide() {
    // An unmatched hide() would take the count to -1, and the next show() would then not start
    // following.
    if (m_viewers == 0)
        return;
    if (--m_viewers == 0)
        stopFollowing();
}

void LogFeed::startFollowing() {
    if (!m_log)
        return;
    // Filling the rows first gives follow() the count it compares with.
    resetTo(m_log->getLogs());
    m_unsubscribe = m_log->onChange([this] { follow(); });
}

void LogFeed::stopFollowing() {
    if (m_unsubscribe)
        m_unsubscribe();
    m_unsubscribe = nullptr;
    resetTo({});
}

void LogFeed::resetTo(const QStringList& lines) {
    if (lines.isEmpty() && m_lines.isEmpty())
        return;
    const qsizetype before = m_lines.size();
    beginResetModel();
    m_lines = lines;
    endResetModel();
    if (m_lines.size() != before)
        emit countChanged();
}

// The log tells each change as it happens, one at a time: one line written (the oldest dropped once the log
// is full) or every line cleared.
void LogFeed::follow() {
    // With 3 rows held, a count of 4 means one new line, inserted at row 3. At the limit the count
    // stays the same, so the first row goes, the newest line takes the last place and countChanged
    // is not emitted. Other counts, such as 0 after a clear, reload everything.
    const int now = m_log->getCount();
    const int before = int(m_lines.size());
    if (now == before + 1) {
        beginInsertRows({}, before, before);
        m_lines.append(m_log->newest());
        endInsertRows();
        emit countChanged();
    } else if (now == before && now == Log::maxLogs) {
        beginRemoveRows({}, 0, 0);
        m_lines.removeFirst();
        endRemoveRows();
        beginInsertRows({}, before - 1, before - 1);
        m_lines.append(m_log->newest());
        endInsertRows();
    } else {
        resetTo(m_log->getLogs());
    }
}

int LogFeed::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant LogFeed::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_lines.size() || (role != LineRole && role != Qt::DisplayRole))
        return {};
    return m_lines.at(index.row());
}

QHash<int, QByteArray> LogFeed::roleNames() const {
    return {{LineRole, "line"}};
}

void LogFeed::seed() {
    if (m_log)
        seedLog(*m_log);
}

void LogFeed::addTestEntry() {
    if (m_log)
        m_log->log(QStringLiteral("Test log entry at ") +
                   QLocale().toString(QTime::currentTime(), QLocale::LongFormat));
}

void LogFeed::clear() {
    if (m_log)
        m_log->clear();
}

QString LogFeed::allText() const {
    // Read from the log and not from m_lines, which is empty while nobody watches.
    return m_log ? m_log->getLogs().join(u'\n') : QString();
}

} // namespace tandry
