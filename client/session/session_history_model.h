#pragma once

#include "store/session.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QTimeZone>
#include <functional>
#include <vector>

namespace tandry {

class Storage;

// One row of the recent-sessions list: a day's heading or a session of that day.
struct HistoryRow {
    bool heading = false;
    QString title;    // heading text, or the session's name
    QString subtitle; // the session's subtitle
    QString sessionId;
    QString flavor;
    bool groupFirst = false; // first session of its day (rounded top corners)
    bool groupLast = false;  // last session of its day (rounded bottom corners)
    bool operator==(const HistoryRow&) const = default;
    // Who the row is, across refreshes: the session, or the day's heading.
    QString key() const { return heading ? QStringLiteral("day:") + title : sessionId; }
};

// Every session, newest update first, under a heading per local calendar day of its last update.
QList<HistoryRow> historyRows(std::vector<Session> sessions, qint64 now, const QTimeZone& zone);

// The recent-sessions screen's list, following the store.
class SessionHistoryModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QObject* storage READ storageObject WRITE setStorageObject NOTIFY storageChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "heading" or "session"
        TitleRole,
        SubtitleRole,
        SessionIdRole,
        FlavorRole,
        GroupFirstRole,
        GroupLastRole,
    };

    explicit SessionHistoryModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QObject* storageObject() const;
    void setStorageObject(QObject* storage);
    bool empty() const;
    bool ready() const;
    // "heading" or "session" for a row (keyboard moves skip headings).
    Q_INVOKABLE QString rowKind(int row) const { return data(index(row), KindRole).toString(); }
    // The route that opens a session of the list.
    Q_INVOKABLE QString sessionRoute(const QString& sessionId) const;

signals:
    void storageChanged();
    void changed();

private:
    // Brings the rows up to date with the fewest row signals: removals, moves and insertions for who is
    // listed where, a change signal for each kept row whose fields differ.
    void rebuild();
    // One session's fields changed: every such change of a refresh is folded into one rebuild.
    void scheduleRebuild();

    QPointer<Storage> m_storage;
    QList<HistoryRow> m_rows;
    bool m_rebuildQueued = false;
};

} // namespace tandry
