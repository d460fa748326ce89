#pragma once

#include <QAbstractListModel>
#include <functional>
#include <memory>

namespace tandry {

class Log;

// The in-memory log as a list model for the log viewer: follows every change of the log, one row per line,
// a new line inserted and the oldest removed rather than the whole list reset.
class LogFeed : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles { LineRole = Qt::UserRole + 1 };

    // Without a log it keeps one of its own (a screen shown with no client).
    explicit LogFeed(Log* log = nullptr, QObject* parent = nullptr);
    ~LogFeed() override;

    void setLog(Log* log);
    int count() const { return int(m_lines.size()); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The viewer's first lines, only into an empty log.
    Q_INVOKABLE void seed();
    // "Test log entry at " and the locale time of now.
    Q_INVOKABLE void addTestEntry();
    Q_INVOKABLE void clear();
    // Every line, joined by newlines.
    Q_INVOKABLE QString allText() const;
    Q_INVOKABLE QStringList lines() const { return m_lines; }

signals:
    void countChanged();

private:
    void follow();

    std::unique_ptr<Log> m_own;
    Log* m_log = nullptr;
    QStringList m_lines;
    std::function<void()> m_unsubscribe;
};

} // namespace tandry
