#include "store/message_list_model.h"

#include "store/storage.h"

#include <QJsonArray>

namespace tandry {

MessageListModel::MessageListModel(Storage& storage, QObject* parent)
    : QAbstractListModel(parent)
    , storage_(storage) {
    connect(&storage_, &Storage::sessionMessagesChanged, this, &MessageListModel::apply);
    connect(&storage_, &Storage::sessionRemoved, this, [this](const QString& id) {
        if (id == sessionId_) {
            clearRows();
            updateLoaded();
        }
    });
}

void MessageListModel::setSessionId(const QString& id) {
    if (id == sessionId_)
        return;
    sessionId_ = id;
    reload();
    emit sessionIdChanged();
}

void MessageListModel::reload() {
    beginResetModel();
    const SessionMessages* entry = storage_.sessionMessages(sessionId_);
    rows_ = entry ? entry->messages : MessageList{};
    endResetModel();
    updateLoaded();
}

void MessageListModel::clearRows() {
    if (rows_.isEmpty())
        return;
    beginRemoveRows({}, 0, int(rows_.size()) - 1);
    rows_ = MessageList{};
    endRemoveRows();
}

void MessageListModel::updateLoaded() {
    const SessionMessages* entry = storage_.sessionMessages(sessionId_);
    const bool loaded = entry && entry->isLoaded;
    if (loaded != isLoaded_) {
        isLoaded_ = loaded;
        emit isLoadedChanged();
    }
}

void MessageListModel::apply(const QString& sessionId, const QList<MessagePtr>& changedMessages) {
    if (sessionId != sessionId_)
        return;
    if (rows_.isEmpty() && changedMessages.size() > 1) {
        // A first load arrives as one batch: one reset is cheaper for the view than thousands of inserts.
        reload();
        return;
    }
    for (const MessagePtr& message : changedMessages) {
        if (const auto row = rows_.rowOf(message->id)) {
            if (rows_.at(*row)->createdAt == message->createdAt) {
                rows_.replaceAt(*row, message);
                const QModelIndex changed = index(int(*row));
                emit dataChanged(changed, changed);
                continue;
            }
            beginRemoveRows({}, int(*row), int(*row));
            rows_.removeAt(*row);
            endRemoveRows();
        }
        const qsizetype row = rows_.insertionRow(message);
        beginInsertRows({}, int(row), int(row));
        rows_.insertAt(row, message);
        endInsertRows();
    }
    updateLoaded();
}

MessagePtr MessageListModel::messageAt(int row) const {
    return row >= 0 && row < rows_.size() ? rows_.at(row) : nullptr;
}

int MessageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    const MessagePtr message = index.isValid() ? messageAt(index.row()) : nullptr;
    if (!message)
        return {};
    switch (role) {
    case KindRole:
        return messageKindName(message->kind);
    case MessageIdRole:
        return message->id;
    case CreatedAtRole:
        return message->createdAt;
    case TextRole:
    case Qt::DisplayRole:
        return message->text;
    case DisplayTextRole:
        return message->displayText ? QVariant(*message->displayText) : QVariant();
    case ToolRole:
        return message->tool ? QVariant(toJsonObject(*message->tool).toVariantMap()) : QVariant();
    case ChildrenRole: {
        QVariantList children;
        for (const MessagePtr& child : message->children)
            children << toJsonObject(*child).toVariantMap();
        return children;
    }
    case EventRole:
        return toJsonObject(*message).value("event").toObject().toVariantMap();
    case MetaRole:
        return message->meta ? QVariant(message->meta->toObject().toVariantMap()) : QVariant();
    case MessageRole:
        return toJsonObject(*message).toVariantMap();
    default:
        return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const {
    return {{KindRole, "kind"},
            {MessageIdRole, "messageId"},
            {CreatedAtRole, "createdAt"},
            {TextRole, "text"},
            {DisplayTextRole, "displayText"},
            {ToolRole, "tool"},
            {ChildrenRole, "children"},
            {EventRole, "event"},
            {MetaRole, "meta"},
            {MessageRole, "message"}};
}

} // namespace tandry
