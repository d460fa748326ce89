/*
 * Mirrors the store's active threads into a flat list and builds the routes that open them.
 * Setting a client subscribes to the threads key; each notification, like a direct reload,
 * replaces the copied list inside a full model reset. Rows, subtitles and routes are then read
 * from that copy, so they change only on a reload.
 */
#include "agents/agents_list_model.h"

#include "agents/agents_client.h"
#include "rooms/rooms_storage.h"
#include "text/translations.h"

#include <QJsonArray>
#include <QLocale>
#include <QUrlQuery>

namespace tandry::agents {

AgentsListModel::AgentsListModel(QObject* parent)
    : QAbstractListModel(parent) {
}

AgentsListModel::~AgentsListModel() {
    // The subscribed callback captures this object, so it must be removed before the model goes.
    // The guarded pointer is null if the client went first, and then there is nothing to reach.
    if (m_agents && m_listener)
        m_agents->threads().unsubscribe(m_listener);
}

void AgentsListModel::setAgents(AgentsClient* client) {
    if (client == m_agents)
        return;
    if (m_agents && m_listener)
        m_agents->threads().unsubscribe(m_listener);
    // Zero means no subscription. Without the reset, switching to a null client would keep the old
    // store's number.
    m_listener = 0;
    m_agents = client;
    if (m_agents)
        m_listener = m_agents->threads().subscribe(rooms::kThreadsKey, [this](const QString&) { reload(); });
    reload();
    emit agentsChanged();
}

void AgentsListModel::reload() {
    // The swap happens between begin and end so that views drop their old indexes before the rows
    // change. Without a client the list becomes empty.
    beginResetModel();
    m_threads = m_agents ? m_agents->threads().activeThreads(false) : QList<QJsonObject>();
    endResetModel();
    emit countChanged();
}

int AgentsListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and rows have no children in a flat list.
    return parent.isValid() ? 0 : int(m_threads.size());
}

QString AgentsListModel::gatewayTitle(const QString& type) {
    if (type == u"openclaw")
        return t(QStringLiteral("agents.openclawTitle"));
    if (type == u"tui")
        return t(QStringLiteral("agents.tuiTitle"));
    // An unknown type gives an empty title, and subtitleFor then leaves that part and its
    // separator out.
    return {};
}

QString AgentsListModel::subtitleFor(const QJsonObject& thread, const QDateTime& now) {
    // The timestamp is milliseconds since the epoch, held as a JSON number. A missing one reads as
    // 0 and shows a date from around the epoch.
    const QDateTime changed = QDateTime::fromMSecsSinceEpoch(qint64(thread.value("updatedAt").toDouble()));
    const QString when = changed.date() == now.date()
                             ? changed.toString(QStringLiteral("HH:mm"))
                             : QLocale().toString(changed.date(), QLocale::ShortFormat);
    QString line = when;
    const QString type = gatewayTitle(thread.value("gatewayType").toString());
    if (!type.isEmpty())
        line += QStringLiteral(" · ") + type;
    // A thread changed today at 14:05 with three messages and no known type reads "14:05 · 3 "
    // followed by the translated word.
    line += QStringLiteral(" · ") + QString::number(thread.value("messages").toArray().size()) +
            QLatin1Char(' ') + t(QStringLiteral("agents.messagesCount"));
    return line;
}

QVariant AgentsListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_threads.size())
        return {};
    const QJsonObject& thread = m_threads.at(index.row());
    switch (role) {
    case ThreadIdRole:
        return thread.value("id").toString();
    case TitleRole: {
        const QString title = thread.value("title").toString();
        return title.isEmpty() ? t(QStringLiteral("agents.untitledChat")) : title;
    }
    case SubtitleRole:
        return subtitleFor(thread, QDateTime::currentDateTime());
    case MachineIdRole:
        return thread.value("machineId").toString();
    case GatewayTypeRole:
        return thread.value("gatewayType").toString();
    }
    return {};
}

QHash<int, QByteArray> AgentsListModel::roleNames() const {
    return {{ThreadIdRole, "threadId"},
            {TitleRole, "title"},
            {SubtitleRole, "subtitle"},
            {MachineIdRole, "machineId"},
            {GatewayTypeRole, "gatewayType"}};
}

QString AgentsListModel::chatRoute(const QString& threadId, const QString& chosenType) const {
    QJsonObject thread;
    if (!threadId.isEmpty()) {
        // An id that is not in the list leaves the thread empty, so the defaults below apply, yet
        // the id itself still goes into the route.
        for (const QJsonObject& candidate : m_threads)
            if (candidate.value("id").toString() == threadId)
                thread = candidate;
    }
    QString machine = thread.value("machineId").toString().trimmed();
    if (machine.isEmpty() && m_agents)
        machine = m_agents->preferredGatewayMachineId();
    // The chosen type wins over the thread's own, and "tui" is used when both are empty.
    QString type = chosenType;
    if (type.isEmpty())
        type = thread.value("gatewayType").toString();
    if (type.isEmpty())
        type = QStringLiteral("tui");
    QUrlQuery query;
    // Encoded before it enters the query, since a raw "&" would split the value: "a&b" travels as
    // "a%26b". An empty machine is left out instead of sent as a blank parameter.
    if (!machine.isEmpty())
        query.addQueryItem("machineId", QString::fromLatin1(QUrl::toPercentEncoding(machine)));
    if (!threadId.isEmpty())
        query.addQueryItem("threadId", QString::fromLatin1(QUrl::toPercentEncoding(threadId)));
    query.addQueryItem("gatewayType", QString::fromLatin1(QUrl::toPercentEncoding(type)));
    return QStringLiteral("/agents/chat?") + query.toString(QUrl::FullyEncoded);
}

} // namespace tandry::agents
