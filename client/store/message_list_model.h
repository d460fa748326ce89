#pragma once

#include "store/message_list.h"

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QTimer>

namespace tandry {

class Storage;

// One session's message list for QML, newest first. It follows the store change by change: a new item is one
// inserted row and an updated item one changed row; nothing is reset for a single message. Changes that come
// within a frame of the last one wait for that frame's end and reach the view together (a burst of replies is
// then one insertion of many rows, not a view update per reply).
class MessageListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QString sessionId READ sessionId WRITE setSessionId NOTIFY sessionIdChanged)
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY isLoadedChanged)
public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        MessageIdRole,
        CreatedAtRole,
        TextRole,
        DisplayTextRole,
        ToolRole,
        ChildrenRole,
        EventRole,
        MetaRole,
        MessageRole,
    };

    explicit MessageListModel(Storage& storage, QObject* parent = nullptr);

    QString sessionId() const { return sessionId_; }
    void setSessionId(const QString& id);
    bool isLoaded() const { return isLoaded_; }
    MessagePtr messageAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The longest a change waits for the ones that follow it.
    static constexpr int kBatchMs = 16;

signals:
    void sessionIdChanged();
    void isLoadedChanged();

private:
    void reload();
    void apply(const QString& sessionId, const QList<MessagePtr>& changedMessages);
    void flush();
    void applyOne(const MessagePtr& message);
    void applyBatch(const QList<MessagePtr>& changes);
    void clearRows();
    void updateLoaded();

    Storage& storage_;
    QString sessionId_;
    MessageList rows_;
    bool isLoaded_ = false;
    QList<MessagePtr> pending_; // oldest change first
    QTimer flushTimer_;
    QElapsedTimer sinceFlush_;
};

} // namespace tandry
