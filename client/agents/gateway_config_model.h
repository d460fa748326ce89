#pragma once

#include "agents/agents_client.h"
#include "connection/life_guard.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>

namespace tandry::agents {

// The gateway settings form of the TUI and OpenClaw connection screens: one machine at a time, its gateway
// address of the form's type loaded from and saved to the server, and (OpenClaw) the gateway token.
class GatewayConfigModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(tandry::agents::AgentsClient* agents READ agents WRITE setAgents NOTIFY changed)
    Q_PROPERTY(QString variant READ variant WRITE setVariant NOTIFY changed)
    Q_PROPERTY(QVariantList machines READ machines NOTIFY changed) // [{id, label}]
    Q_PROPERTY(QString selectedMachineId READ selectedMachineId NOTIFY changed)
    Q_PROPERTY(QString storedUrl READ storedUrl NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString gatewayToken READ gatewayToken NOTIFY changed)
public:
    explicit GatewayConfigModel(QObject* parent = nullptr);
    ~GatewayConfigModel() override;

    AgentsClient* agents() const { return m_agents; }
    void setAgents(AgentsClient* client);
    QString variant() const { return m_variant; }
    void setVariant(const QString& variant);
    QVariantList machines() const;
    QString selectedMachineId() const { return m_machineId; }
    QString storedUrl() const { return m_storedUrl; }
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    QString gatewayToken() const;

    Q_INVOKABLE void selectMachine(const QString& machineId);
    Q_INVOKABLE void save(const QString& url);
    Q_INVOKABLE void setGatewayToken(const QString& token);

    // A machine's label: display name, else host, else user name, else the first 8 characters of its id.
    static QString machineLabel(const QJsonObject& machine);

signals:
    void changed();
    void urlLoaded(const QString& url); // the field shows it
    void alertRequested(const QString& title, const QString& message);

private:
    QCoro::Task<> load(QString machineId);
    QCoro::Task<> runSave(QString machineId, QString url);

    QPointer<AgentsClient> m_agents;
    QString m_variant = QStringLiteral("tui");
    QString m_machineId;
    QString m_storedUrl;
    bool m_loading = false;
    bool m_saving = false;
    bool m_preselected = false;
    LifeGuard m_guard;
};

} // namespace tandry::agents
