#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace tandry::rooms {

// Who is who in one thread, for naming and colouring its messages.
struct ThreadCast {
    QList<QJsonObject> agents; // every agent, for current names, colours and avatars
    QStringList memberIds;     // the thread's agents that still exist
    QString selfName = QStringLiteral("You");
    QString fallbackAuthor = QStringLiteral("Agent");
    QString fallbackColor; // empty: the theme's accent
};

// The messages of one Rooms thread as the conversation lists them, oldest first. Rows are worked out when
// they are asked for, so a long thread costs only the rows on screen.
class RoomMessageModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        MessageIdRole = Qt::UserRole + 1,
        IsUserRole,
        SystemRole,
        ContentRole,
        AuthorRole,
        AuthorColorRole, // empty: the user's peach, or the accent
        AvatarRole,
        AgentIdRole, // the thread's agent that wrote it; empty for others
        TimeRole,    // "h:mm AM"; empty when the id holds no time
        PinnedRole,
        ReactionsRole,
        AskRole, // {question, options, answered} or null
        ImagesRole,
        VideosRole,
        FilesRole, // [{url, name, icon}]
        ParentIdRole,
        RootIdRole,
        QuoteAuthorRole,
        QuoteTextRole,
        ReplyCountRole,
        DelegatedByRole,
        WatcherRole,
        SpansRole, // [{kind: "text"|"mention"|"link", text, href, self, agentId}]
        LinksRole, // the first two different links
    };

    explicit RoomMessageModel(QObject* parent = nullptr);

    // Takes the thread's messages: a thread that only grew gets its new rows, one whose messages were
    // edited in place gets their rows changed, anything else is laid out again.
    void setMessages(const QJsonArray& messages, const ThreadCast& cast);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_messages.size()); }

    Q_INVOKABLE int indexOf(const QString& messageId) const;
    const QJsonArray& messages() const { return m_messages; }
    // The author shown for a message, and its colour (empty for the user and the accent).
    QString authorOf(const QJsonObject& message) const;
    QString colorOf(const QJsonObject& message) const;
    QVariantList spansOf(const QString& text) const;

    // "📄"-like icon names by file extension.
    static QString fileIcon(const QString& name);
    static QString timeLabel(const QString& messageId);

signals:
    void countChanged();

private:
    QJsonObject agentNamed(const QString& name) const;
    void countReplies();
    // The row `messages` lacks when it is the current list less exactly one message; -1 otherwise.
    qsizetype removedRow(const QJsonArray& messages) const;

    QJsonArray m_messages;
    ThreadCast m_cast;
    QStringList m_names;
    QHash<QString, int> m_replyCounts;
    QHash<QString, int> m_rowOf;
};

} // namespace tandry::rooms
