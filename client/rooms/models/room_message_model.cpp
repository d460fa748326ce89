/*
 * Turns a thread's stored JSON messages into list rows. setMessages compares the new ids with the
 * old ones and announces the smallest change that explains the difference, so views keep their
 * place where they can. On each path countReplies rebuilds the id and reply lookups from the new
 * array before views are told that the change is done, because data() reads both. data() works out
 * a role from the message, those lookups and the cast taken at the last setMessages.
 */
#include "rooms/models/room_message_model.h"

#include "markdown/plain_text.h"
#include "rooms/audit_log.h"
#include "rooms/models/content_spans.h"
#include "rooms/rooms_ids.h"

#include <QDateTime>
#include <QUrl>

namespace tandry::rooms {

RoomMessageModel::RoomMessageModel(QObject* parent)
    : QAbstractListModel(parent) {
}

// Walks to the first id that differs, then demands that the rest match shifted by one. With a, b,
// c, d before and a, b, d now, the walk stops at 2 and d is found at old row 3, so 2 is returned.
// When the last message went, the walk runs to the end, which is that row's old index.
qsizetype RoomMessageModel::removedRow(const QJsonArray& messages) const {
    if (messages.size() + 1 != m_messages.size())
        return -1;
    qsizetype gone = 0;
    while (gone < messages.size() &&
           m_messages.at(gone).toObject().value("id") == messages.at(gone).toObject().value("id"))
        ++gone;
    for (qsizetype i = gone; i < messages.size(); ++i)
        if (m_messages.at(i + 1).toObject().value("id") != messages.at(i).toObject().value("id"))
            return -1;
    return gone;
}

// The cast is replaced before any signal goes out, since views answer a signal by reading rows,
// and those must already show the new names and colours. The agents' names are kept apart because
// spansOf needs them for each text it splits.
void RoomMessageModel::setMessages(const QJsonArray& messages, const ThreadCast& cast) {
    m_cast = cast;
    m_names.clear();
    for (const QJsonObject& agent : m_cast.agents)
        m_names.append(agent.value("name").toString());

    const qsizetype oldCount = m_messages.size();
    // Counts the leading messages whose ids are unchanged. Contents are not compared, so an edited
    // message still counts as the same row.
    qsizetype same = 0;
    while (same < oldCount && same < messages.size() &&
           m_messages.at(same).toObject().value("id") == messages.at(same).toObject().value("id"))
        ++same;
    if (same == oldCount && messages.size() > oldCount) {
        // Both ends are inclusive: growing from 3 messages to 5 inserts rows 3 to 4. The array may
        // only change between the begin and end calls, or views would see a row count that
        // disagrees with what was announced.
        beginInsertRows({}, int(oldCount), int(messages.size() - 1));
        m_messages = messages;
        countReplies();
        endInsertRows();
        // Earlier rows may have gained replies or been edited at the same time.
        if (oldCount > 0)
            emit dataChanged(index(0), index(int(oldCount - 1)));
        emit countChanged();
    } else if (same == oldCount && messages.size() == oldCount) {
        // The old array is kept so that edited rows can be told apart after the swap. Two empty
        // lists also end up in this branch and emit nothing.
        const QJsonArray old = m_messages;
        m_messages = messages;
        countReplies();
        for (qsizetype i = 0; i < oldCount; ++i)
            if (old.at(i) != messages.at(i))
                emit dataChanged(index(int(i)), index(int(i)));
        // Reply counts and the colours of renamed agents are not in the row's own record.
        if (oldCount > 0)
            emit dataChanged(
                index(0), index(int(oldCount - 1)),
                {ReplyCountRole, AuthorColorRole, AvatarRole, AuthorRole, SpansRole, QuoteAuthorRole});
    } else if (const qsizetype gone = removedRow(messages); gone >= 0) {
        // One message deleted: the rows around it keep their place on screen.
        beginRemoveRows({}, int(gone), int(gone));
        // removedRow needs the old array, so it has to be asked before this assignment.
        m_messages = messages;
        countReplies();
        endRemoveRows();
        emit countChanged();
        // Reply counts and quotes of the others may have changed with it.
        if (!m_messages.isEmpty())
            emit dataChanged(index(0), index(int(m_messages.size() - 1)));
    } else {
        // Reached when messages were reordered or replaced, or when more than one went at once. A
        // reset makes views drop their rows and build them anew.
        beginResetModel();
        m_messages = messages;
        countReplies();
        endResetModel();
        emit countChanged();
    }
}

// Must run after m_messages is replaced, since row numbers shift with insertions and removals.
// Replies are counted under their rootId rather than their parentId, so a reply to a reply adds to
// the message that began the exchange. If an id occurs twice, the later row wins.
void RoomMessageModel::countReplies() {
    m_replyCounts.clear();
    m_rowOf.clear();
    for (qsizetype i = 0; i < m_messages.size(); ++i) {
        const QJsonObject message = m_messages.at(i).toObject();
        m_rowOf.insert(message.value("id").toString(), int(i));
        const QString root = message.value("rootId").toString();
        if (!root.isEmpty())
            ++m_replyCounts[root];
    }
}

// The list is flat: Qt asks for the children of a row by passing it as parent, and no row has
// children.
int RoomMessageModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_messages.size());
}

int RoomMessageModel::indexOf(const QString& messageId) const {
    return m_rowOf.value(messageId, -1);
}

// Names are compared exactly and the first match wins. Without a match the empty object lets
// callers chain value() calls and get empty strings.
QJsonObject RoomMessageModel::agentNamed(const QString& name) const {
    for (const QJsonObject& agent : m_cast.agents)
        if (agent.value("name").toString() == name)
            return agent;
    return {};
}

QString RoomMessageModel::authorOf(const QJsonObject& message) const {
    if (message.value("role").toString() == u"user")
        return m_cast.selfName;
    const QString name = message.value("authorName").toString();
    return name.isEmpty() ? m_cast.fallbackAuthor : name;
}

// The agent's present colour goes before the one stored with the message, so recolouring an agent
// also recolours its old messages. The stored colour serves when no agent of that name has a
// colour.
QString RoomMessageModel::colorOf(const QJsonObject& message) const {
    if (message.value("role").toString() == u"user")
        return {};
    const QString current = agentNamed(message.value("authorName").toString()).value("color").toString();
    if (!current.isEmpty())
        return current;
    const QString stored = message.value("authorColor").toString();
    return stored.isEmpty() ? m_cast.fallbackColor : stored;
}

// Unlike agentNamed, this ignores case, as people type mentions freely.
QVariantList RoomMessageModel::spansOf(const QString& text) const {
    // Indexed by span.kind, so the order here must stay that of the ContentSpan kinds.
    static const char* const kinds[] = {"text", "mention", "link"};
    QVariantList out;
    for (const ContentSpan& span : splitContent(text, m_names, m_cast.selfName)) {
        QString agentId;
        // mid(1) drops the "@" before comparing. The agentId stays empty for a mention of the user
        // and for other kinds of span; if several agents share the name, the last one gives the
        // id.
        if (span.kind == ContentSpan::Mention && !span.self)
            for (const QJsonObject& agent : m_cast.agents)
                if (span.text.mid(1).compare(agent.value("name").toString(), Qt::CaseInsensitive) == 0)
                    agentId = agent.value("id").toString();
        out.append(QVariantMap{{"kind", QString::fromLatin1(kinds[span.kind])},
                               {"text", span.text},
                               {"href", span.href},
                               {"self", span.self},
                               {"agentId", agentId}});
    }
    return out;
}

QString RoomMessageModel::fileIcon(const QString& name) {
    // Only the part after the last dot counts, so "logs.tar.gz" is judged by "gz". For a name
    // without a dot section() returns the whole name, and a file called just "pdf" would pass for
    // a PDF without the check below.
    const QString ext = name.section(u'.', -1).toLower();
    if (!name.contains(u'.'))
        return QStringLiteral("document-outline");
    if (ext == u"pdf")
        return QStringLiteral("document-text-outline");
    if (ext == u"html" || ext == u"htm")
        return QStringLiteral("globe-outline");
    if (QStringList{"png", "jpg", "jpeg", "gif", "webp", "svg"}.contains(ext))
        return QStringLiteral("image-outline");
    if (QStringList{"zip", "tar", "gz", "rar"}.contains(ext))
        return QStringLiteral("archive-outline");
    if (QStringList{"csv", "xlsx", "xls"}.contains(ext))
        return QStringLiteral("grid-outline");
    return QStringLiteral("document-outline");
}

QString RoomMessageModel::timeLabel(const QString& messageId) {
    // The time is read from the message id itself, and zero or less stands for an id that holds
    // none. The label is in the device's local time.
    const qint64 ms = messageTime(messageId);
    if (ms <= 0)
        return {};
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("h:mm AP"));
}

namespace {

QStringList httpOnly(const QJsonArray& uris) {
    QStringList out;
    for (const QJsonValue& value : uris) {
        const QUrl url(value.toString());
        if (url.scheme() == u"http" || url.scheme() == u"https")
            out.append(value.toString());
    }
    return out;
}

} // namespace

// A row outside the list or an unknown role gives an invalid QVariant.
QVariant RoomMessageModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_messages.size())
        return {};
    const QJsonObject message = m_messages.at(index.row()).toObject();
    switch (role) {
    case MessageIdRole:
        return message.value("id").toString();
    case IsUserRole:
        return message.value("role").toString() == u"user";
    case SystemRole:
        return message.value("system").toBool();
    case ContentRole:
        return markdown::stripMarkdown(message.value("content").toString());
    case AuthorRole:
        return authorOf(message);
    case AuthorColorRole:
        return colorOf(message);
    case AvatarRole: {
        if (message.value("role").toString() == u"user")
            return QString();
        // The agent's present picture is preferred and the one stored with the message is the
        // fallback, in the same order as for the colour.
        const QString current =
            agentNamed(message.value("authorName").toString()).value("avatarUrl").toString();
        return current.isEmpty() ? message.value("authorAvatar").toString() : current;
    }
    case AgentIdRole: {
        const QString id = agentNamed(message.value("authorName").toString()).value("id").toString();
        // The name is looked up among all agents, so the membership test is what keeps out an
        // agent that is not part of this thread.
        return message.value("role").toString() != u"user" && m_cast.memberIds.contains(id) ? id : QString();
    }
    case TimeRole:
        return timeLabel(message.value("id").toString());
    case PinnedRole:
        return message.value("pinned").toBool();
    case ReactionsRole:
        return message.value("reactions").toVariant();
    case AskRole: {
        const QJsonObject ask = message.value("ask").toObject();
        // An empty map would count as a value in QML; the null variant lets a row test whether
        // there is a question at all.
        if (ask.isEmpty())
            return QVariant();
        return ask.toVariantMap();
    }
    case ImagesRole: {
        // The user's own pictures are local; an agent's are web addresses only.
        if (message.value("role").toString() == u"user")
            return message.value("imageUris").toVariant();
        return httpOnly(message.value("imageUris").toArray());
    }
    case VideosRole:
        return httpOnly(message.value("videoUris").toArray());
    case FilesRole: {
        QVariantList files;
        for (const QJsonValue& value : message.value("fileAttachments").toArray()) {
            const QJsonObject file = value.toObject();
            const QString url = file.value("url").toString();
            // A file with any other scheme is left out entirely rather than listed without an
            // address.
            const QString scheme = QUrl(url).scheme();
            if (scheme != u"http" && scheme != u"https")
                continue;
            // Another device (or an older version) may have stored it as given.
            const QString name = markdown::cleanFileName(file.value("name").toString());
            files.append(QVariantMap{{"url", url}, {"name", name}, {"icon", fileIcon(name)}});
        }
        return files;
    }
    case ParentIdRole:
        return message.value("parentId").toString();
    case RootIdRole:
        return message.value("rootId").toString();
    case QuoteAuthorRole:
    case QuoteTextRole: {
        // The quote is taken from the parent's current record, so it follows edits. A parent that
        // was deleted, or a message that is no reply, leaves both quote roles empty.
        const int row = m_rowOf.value(message.value("parentId").toString(), -1);
        if (row < 0)
            return QString();
        const QJsonObject parent = m_messages.at(row).toObject();
        if (role == QuoteAuthorRole)
            return authorOf(parent);
        return oneLine(markdown::stripMarkdown(parent.value("content").toString()), 60);
    }
    case ReplyCountRole:
        // A message without replies has no entry, and value() then gives 0.
        return m_replyCounts.value(message.value("id").toString());
    case DelegatedByRole:
        return message.value("delegatedBy").toString();
    case WatcherRole:
        return !message.value("watcherId").toString().isEmpty();
    case SpansRole:
        return spansOf(markdown::stripMarkdown(message.value("content").toString()));
    case LinksRole:
        return contentLinks(message.value("content").toString(), 2);
    default:
        return {};
    }
}

// Delegates bind to these names. A new role needs an entry here as well as a case in data().
QHash<int, QByteArray> RoomMessageModel::roleNames() const {
    return {{MessageIdRole, "messageId"}, {IsUserRole, "isUser"},         {SystemRole, "system"},
            {ContentRole, "content"},     {AuthorRole, "author"},         {AuthorColorRole, "authorColor"},
            {AvatarRole, "avatarUrl"},    {AgentIdRole, "agentId"},       {TimeRole, "time"},
            {PinnedRole, "pinned"},       {ReactionsRole, "reactions"},   {AskRole, "ask"},
            {ImagesRole, "images"},       {VideosRole, "videos"},         {FilesRole, "files"},
            {ParentIdRole, "parentId"},   {RootIdRole, "rootId"},         {QuoteAuthorRole, "quoteAuthor"},
            {QuoteTextRole, "quoteText"}, {ReplyCountRole, "replyCount"}, {DelegatedByRole, "delegatedBy"},
            {WatcherRole, "watcher"},     {SpansRole, "spans"},           {LinksRole, "links"}};
}

} // namespace tandry::rooms
