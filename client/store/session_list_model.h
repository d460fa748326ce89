#pragma once

#include "store/session_helpers.h"
#include "store/storage.h"

#include <QAbstractListModel>

namespace tandry {

// The session list as shown (active sessions, day headers, sessions), empty until the data is ready. Each
// store change is applied as the smallest run of removed, inserted and changed rows.
class SessionListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "active-sessions", "header" or "session"
        TitleRole,
        SessionIdRole,
        SessionIdsRole,
        NameRole,
        SubtitleRole,
        AvatarIdRole,
        IsOnlineRole,
        HasDraftRole,
        PermissionModeRole,
        StatusTextRole,
        StatusColorRole,
        IsPulsingRole,
    };

    explicit SessionListModel(Storage& storage, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Row {
        SessionListViewItem item;
        std::vector<Session> sessions; // the one session, or every active one
        QString key() const;
        bool operator==(const Row&) const = default;
    };

    QList<Row> buildRows() const;
    void refresh();
    void refreshSession(const QString& sessionId);
    void indexRows();

    Storage& storage_;
    QList<Row> rows_;
    QHash<QString, qsizetype> rowBySession_; // session id -> its row (the active row for active sessions)
    mutable ThinkingVerbPicker verbs_;
};

} // namespace tandry
