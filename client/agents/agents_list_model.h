#pragma once

#include "agents/agents_client.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QJsonObject>
#include <QPointer>
#include <functional>

namespace tandry::agents {

// The agent chat threads of the agents list (`AgentsView`): the active threads in the store's order, each
// with its title and a line with its last change, type and message count.
class AgentsListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(tandry::agents::AgentsClient* agents READ agents WRITE setAgents NOTIFY agentsChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { ThreadIdRole = Qt::UserRole + 1, TitleRole, SubtitleRole, MachineIdRole, GatewayTypeRole };

    explicit AgentsListModel(QObject* parent = nullptr);
    ~AgentsListModel() override;

    AgentsClient* agents() const { return m_agents; }
    void setAgents(AgentsClient* client);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Reads the threads again (the list came into focus).
    Q_INVOKABLE void reload();
    // Where opening a thread (or, with an empty id, a new chat of `chosenType`) goes.
    Q_INVOKABLE QString chatRoute(const QString& threadId, const QString& chosenType = {}) const;

    // The thread's second line; `now` decides whether the time or the date is shown.
    static QString subtitleFor(const QJsonObject& thread, const QDateTime& now);
    static QString gatewayTitle(const QString& type);

signals:
    void agentsChanged();
    void countChanged();

private:
    QPointer<AgentsClient> m_agents;
    QList<QJsonObject> m_threads;
    int m_listener = 0;
};

} // namespace tandry::agents
