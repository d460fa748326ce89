/*
 * Keeps the state behind a settings form that loads and saves one gateway address for a chosen
 * machine and variant. Choosing a machine or changing the variant starts load(), which asks the
 * client's transport for the address and hands it on through urlLoaded. save() passes a trimmed
 * address to runSave(), which reports a failure through alertRequested. Both coroutines take a
 * token from m_guard and check it after the network wait, before they touch a member.
 */
#include "agents/gateway_config_model.h"

#include "agents/agents_client.h"

#include <QJsonObject>

namespace tandry::agents {

GatewayConfigModel::GatewayConfigModel(QObject* parent)
    : QObject(parent) {
}

GatewayConfigModel::~GatewayConfigModel() {
    // load() or runSave() may still be waiting for the server here; ending the guard is what their
    // tokens notice when they resume.
    m_guard.end();
}

void GatewayConfigModel::setAgents(AgentsClient* client) {
    if (client == m_agents)
        return;
    // Without this the previous client's changes would go on refreshing the form.
    if (m_agents)
        m_agents->disconnect(this);
    m_agents = client;
    if (m_agents)
        connect(m_agents, &AgentsClient::changed, this, &GatewayConfigModel::changed);
    // Once: the machine last used for a gateway, when it is still one of the account's.
    if (m_agents && !m_preselected) {
        // Set even when no machine matches, so that a later client never replaces a choice the
        // user has made since.
        m_preselected = true;
        const QString preferred = m_agents->preferredGatewayMachineId();
        for (const QJsonObject& machine : m_agents->machines())
            if (!preferred.isEmpty() && machine.value("id").toString() == preferred)
                selectMachine(preferred);
    }
    emit changed();
}

void GatewayConfigModel::setVariant(const QString& variant) {
    // Only the exact text "openclaw" selects that variant; "OpenClaw" or an empty text gives
    // "tui".
    const QString chosen = variant == u"openclaw" ? QStringLiteral("openclaw") : QStringLiteral("tui");
    if (chosen == m_variant)
        return;
    m_variant = chosen;
    if (!m_machineId.isEmpty())
        load(m_machineId);
    emit changed();
}

QString GatewayConfigModel::machineLabel(const QJsonObject& machine) {
    const QJsonObject metadata = machine.value("metadata").toObject();
    for (const char* key : {"displayName", "host", "username"}) {
        // Blank values fall through: a displayName of two spaces with the host "box" gives "box".
        const QString value = metadata.value(QLatin1String(key)).toString().trimmed();
        if (!value.isEmpty())
            return value;
    }
    return machine.value("id").toString().left(8);
}

QVariantList GatewayConfigModel::machines() const {
    QVariantList out;
    if (!m_agents)
        return out;
    for (const QJsonObject& machine : m_agents->machines())
        out.append(QVariantMap{{"id", machine.value("id").toString()}, {"label", machineLabel(machine)}});
    return out;
}

QString GatewayConfigModel::gatewayToken() const {
    return m_agents ? m_agents->gatewayToken() : QString();
}

void GatewayConfigModel::setGatewayToken(const QString& token) {
    if (m_agents)
        m_agents->setGatewayToken(token);
}

void GatewayConfigModel::selectMachine(const QString& machineId) {
    m_machineId = machineId;
    // The old machine's address goes before the request starts, and the empty urlLoaded clears the
    // field, so it is not shown under the new machine.
    m_storedUrl.clear();
    emit changed();
    emit urlLoaded({});
    if (!machineId.isEmpty())
        load(machineId);
}

// Takes its id by value, since the caller's text may change or be gone while the coroutine waits.
QCoro::Task<> GatewayConfigModel::load(QString machineId) {
    if (!m_agents || !m_agents->signedIn())
        co_return;
    const LifeGuard::Token token = m_guard.token();
    m_loading = true;
    emit changed();
    const std::optional<QString> url =
        co_await m_agents->transport().getAgentGatewayUrl(machineId, m_variant);
    co_await stayAlive(token);
    // With A chosen and then B, A's late answer must not land in B's field.
    if (machineId != m_machineId)
        co_return; // another machine was chosen meanwhile
    m_loading = false;
    m_storedUrl = url.value_or(QString());
    emit changed();
    emit urlLoaded(m_storedUrl);
}

void GatewayConfigModel::save(const QString& url) {
    // m_saving allows one save at a time; runSave() sets it before its first wait.
    if (!m_agents || m_machineId.isEmpty() || url.trimmed().isEmpty() || m_saving)
        return;
    runSave(m_machineId, url.trimmed());
}

QCoro::Task<> GatewayConfigModel::runSave(QString machineId, QString url) {
    const LifeGuard::Token token = m_guard.token();
    m_saving = true;
    emit changed();
    const QString error = co_await m_agents->transport().setAgentGatewayUrl(machineId, url, m_variant);
    co_await stayAlive(token);
    m_saving = false;
    if (error.isEmpty()) {
        // The user may have moved to another machine during the save; the form then keeps that
        // machine's address.
        if (machineId == m_machineId)
            m_storedUrl = url;
        m_agents->setPreferredGatewayMachineId(machineId);
        // Saved here by this device's user: the gateway token may go to it.
        if (m_variant == u"openclaw")
            m_agents->trustGateway(url);
    } else {
        emit alertRequested(QStringLiteral("Error"), error);
    }
    emit changed();
}

} // namespace tandry::agents
