#pragma once

#include <QAbstractListModel>
#include <functional>
#include <memory>

namespace tandry {

class Log;

// The in-memory log as a list model for the log viewer. It follows the log only while a viewer shows it: then
// a new line is one inserted row (and the oldest one removed row once the log is full), read without copying
// the others. Hidden, it holds no lines and a new line costs it nothing; shown again, it reads the log once.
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

    // A viewer comes into view or leaves it; the feed follows while at least one is shown.
    Q_INVOKABLE void show();
    Q_INVOKABLE void hide();
    bool following() const { return m_viewers > 0; }

    // The viewer's first lines, only into an empty log.
    Q_INVOKABLE void seed();
    // "Test log entry at " and the locale time of now.
    Q_INVOKABLE void addTestEntry();
    Q_INVOKABLE void clear();
    // Every line of the log, joined by newlines.
    Q_INVOKABLE QString allText() const;
    Q_INVOKABLE QStringList lines() const { return m_lines; }

signals:
    void countChanged();

private:
    void startFollowing();
    void stopFollowing();
    void follow();
    void resetTo(const QStringList& lines);

    std::unique_ptr<Log> m_own;
    Log* m_log = nullptr;
    QStringList m_lines;
    std::function<void()> m_unsubscribe;
    int m_viewers = 0;
};

} // namespace tandry
