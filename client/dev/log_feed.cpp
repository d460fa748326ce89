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
    if (m_unsubscribe)
        m_unsubscribe();
}

void LogFeed::setLog(Log* log) {
    if (m_unsubscribe)
        m_unsubscribe();
    m_unsubscribe = nullptr;
    m_log = log;
    beginResetModel();
    m_lines = m_log ? m_log->getLogs() : QStringList();
    endResetModel();
    if (m_log)
        m_unsubscribe = m_log->onChange([this] { follow(); });
    emit countChanged();
}

// The log changes one line at a time: one appended (the oldest dropped once full) or all cleared.
void LogFeed::follow() {
    const QStringList now = m_log->getLogs();
    const qsizetype before = m_lines.size();
    if (!now.isEmpty() && now.size() == before + 1 && (before == 0 || now[before - 1] == m_lines.last())) {
        beginInsertRows({}, int(before), int(before));
        m_lines.append(now.last());
        endInsertRows();
    } else if (!now.isEmpty() && now.size() == before && before > 1 && now[before - 2] == m_lines.last()) {
        beginRemoveRows({}, 0, 0);
        m_lines.removeFirst();
        endRemoveRows();
        beginInsertRows({}, int(before - 1), int(before - 1));
        m_lines.append(now.last());
        endInsertRows();
    } else {
        beginResetModel();
        m_lines = now;
        endResetModel();
    }
    if (m_lines.size() != before)
        emit countChanged();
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
    return m_lines.join(u'\n');
}

} // namespace tandry
