/*
 * Presents one session's messages as rows for a view, holding its own copy of the store's list and
 * following it through change signals. Changes go from apply to pending_, and flush hands them to
 * applyOne or applyBatch, at once after a quiet spell and otherwise when the timer fires.
 * Switching session or a first load skips that path and copies the whole list in a model reset.
 * Each change to the number or order of rows must sit between the matching begin and end calls, or
 * attached views lose track of their indexes.
 */
#include "store/message_list_model.h"

#include "store/storage.h"

#include <QJsonArray>

#include <algorithm>

namespace tandry {

MessageListModel::MessageListModel(Storage& storage, QObject* parent)
    : QAbstractListModel(parent)
    , storage_(storage) {
    // Single shot, so the timer runs only while changes are waiting, and apply can read isActive()
    // as "a flush is already due".
    flushTimer_.setSingleShot(true);
    flushTimer_.setTimerType(Qt::PreciseTimer);
    connect(&flushTimer_, &QTimer::timeout, this, &MessageListModel::flush);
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
    // The id is set first because reload reads it, and the signal comes last so that its listeners
    // find the new session's rows.
    sessionId_ = id;
    reload();
    emit sessionIdChanged();
}

void MessageListModel::reload() {
    // The store holds every change still waiting.
    pending_.clear();
    flushTimer_.stop();
    beginResetModel();
    const SessionMessages* entry = storage_.sessionMessages(sessionId_);
    // The copy brings the store's ordering keys along, so messages of the same time keep the same
    // order here. An unknown session gives an empty list.
    rows_ = entry ? entry->messages : MessageList{};
    endResetModel();
    updateLoaded();
}

void MessageListModel::clearRows() {
    pending_.clear();
    flushTimer_.stop();
    // With no rows the last index would be -1, which is not a valid range to remove.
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
    pending_ += changedMessages;
    // The running timer is not restarted, so a steady stream of changes cannot keep putting the
    // flush off.
    if (flushTimer_.isActive())
        return;
    // A change after a quiet frame shows at once; one that follows closely waits for the rest of its frame.
    const qint64 quiet = sinceFlush_.isValid() ? sinceFlush_.elapsed() : kBatchMs;
    // If the last flush was 5 ms ago, the timer gets kBatchMs - 5. Before any flush the clock is
    // invalid and counts as a full interval, so the first change shows at once.
    if (quiet >= kBatchMs)
        flush();
    else
        flushTimer_.start(int(kBatchMs - quiet));
}

void MessageListModel::flush() {
    flushTimer_.stop();
    sinceFlush_.start();
    // pending_ is emptied before the rows change, so a change arriving from a slot during the
    // update goes into a fresh list. With nothing pending, the loaded flag is still refreshed
    // below.
    const QList<MessagePtr> changes = std::exchange(pending_, {});
    if (changes.size() == 1)
        applyOne(changes.front());
    else if (changes.size() > 1)
        applyBatch(changes);
    updateLoaded();
}

void MessageListModel::applyOne(const MessagePtr& message) {
    if (const auto row = rows_.rowOf(message->id)) {
        if (rows_.at(*row)->createdAt == message->createdAt) {
            rows_.replaceAt(*row, message);
            const QModelIndex changed = index(int(*row));
            emit dataChanged(changed, changed);
            return;
        }
        beginRemoveRows({}, int(*row), int(*row));
        rows_.removeAt(*row);
        endRemoveRows();
    }
    // Looked up after the removal, because taking the old row out shifts the rows after it.
    const qsizetype row = rows_.insertionRow(message);
    beginInsertRows({}, int(row), int(row));
    rows_.insertAt(row, message);
    endInsertRows();
}

namespace {
// Sorted rows as runs of neighbours: {first, last} each.
QList<std::pair<int, int>> runsOf(QList<int> rows) {
    std::sort(rows.begin(), rows.end());
    QList<std::pair<int, int>> runs;
    for (const int row : rows) {
        if (!runs.isEmpty() && runs.back().second + 1 == row)
            runs.back().second = row;
        else
            runs.append({row, row});
    }
    return runs;
}
} // namespace

void MessageListModel::applyBatch(const QList<MessagePtr>& changes) {
    // The list as it will be, with each message at the place its changes in order give it.
    MessageList next = rows_;
    next.reserveMore(changes.size());
    QHash<QString, MessagePtr> latest;
    QStringList touched; // in the order of their first change
    // For the changes A, B, A again, touched is {A, B} and latest holds the second A, so each
    // message is handled once and in its final version.
    for (const MessagePtr& message : changes) {
        next.upsert(message);
        if (!latest.contains(message->id))
            touched << message->id;
        latest.insert(message->id, message);
    }
    // A message changed in place keeps its row; one whose time changed leaves it and comes back with the new
    // ones.
    QStringList updated;
    QList<int> inserted;
    for (const QString& id : std::as_const(touched)) {
        const MessagePtr& message = latest[id];
        if (const auto row = rows_.rowOf(id)) {
            // Compares the shown row with the final version, so a time that changed and changed
            // back within the batch counts as an update in place.
            if (rows_.at(*row)->createdAt == message->createdAt) {
                rows_.replaceAt(*row, message);
                updated << id;
                continue;
            }
            beginRemoveRows({}, int(*row), int(*row));
            rows_.removeAt(*row);
            endRemoveRows();
        }
        // This is the row in the finished list, not in rows_ as it stands now. Each touched id was
        // upserted into next, so the lookup finds it.
        inserted << int(next.rowOf(id).value_or(0));
    }
    // Added lowest row first, every row below a run is already in place when the run goes in.
    for (const auto& [first, last] : runsOf(inserted)) {
        beginInsertRows({}, first, last);
        // Going through insertAt would number new messages from the newest down and reverse those
        // of equal time; insertFrom takes over the keys that next gave them in arrival order.
        for (int row = first; row <= last; ++row)
            rows_.insertFrom(next, row);
        endInsertRows();
    }
    // Rows are looked up only now, after all removals and inserts: a message updated at row 2 sits
    // at row 4 once two newer ones are above it.
    QList<int> changedRows;
    for (const QString& id : std::as_const(updated))
        changedRows << int(rows_.rowOf(id).value_or(0));
    for (const auto& [first, last] : runsOf(changedRows))
        emit dataChanged(index(first), index(last));
}

MessagePtr MessageListModel::messageAt(int row) const {
    // A row outside the list gives null, which data() turns into an empty value.
    return row >= 0 && row < rows_.size() ? rows_.at(row) : nullptr;
}

int MessageListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a valid parent, being a row itself, has no children.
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
        // Goes through the whole message, because the overload for events is local to another
        // source file. A message without an event gives an empty map, whereas ToolRole gives an
        // invalid value when there is no tool.
        return toJsonObject(*message).value("event").toObject().toVariantMap();
    case MetaRole:
        return message->meta ? QVariant(message->meta->toObject().toVariantMap()) : QVariant();
    case MessageRole:
        // Built anew at each call, sub-agent threads included, so the cost grows with the size of
        // the thread.
        return toJsonObject(*message).toVariantMap();
    default:
        return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const {
    // Delegates bind to these names, so renaming one here means changing the QML that uses it.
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
