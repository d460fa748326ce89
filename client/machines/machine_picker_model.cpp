/*
 * Turns the store's machines into rows for the picker. The model keeps no rows of its own: rows()
 * builds them afresh on each call, and the store's machine and socket signals are passed on as
 * changed() so that views ask again.
 */
#include "machines/machine_picker_model.h"

#include "machines/machine_status.h"
#include "store/storage.h"
#include "sync/sync.h"
#include "text/translations.h"

namespace tandry {

std::vector<MachinePickerRow> machinePickerRows(const std::vector<QJsonObject>& activeMachines) {
    std::vector<MachinePickerRow> rows;
    for (const QJsonObject& machine : activeMachines) {
        const QString id = machine.value(QStringLiteral("id")).toString();
        const QJsonObject metadata = machine.value(QStringLiteral("metadata")).toObject();
        const QString display = metadata.value(QStringLiteral("displayName")).toString();
        const QString host = metadata.value(QStringLiteral("host")).toString();
        const QString title = !display.isEmpty() ? display : !host.isEmpty() ? host : id;
        // With display name "Desk" and host "pc1" the row reads "Desk" over "pc1". With only the
        // host, title and second line would be the same, so the subtitle stays empty.
        const QString under = host.isEmpty() ? id : host;
        rows.push_back({id, title, under == title ? QString() : under});
    }
    return rows;
}

void MachinePickerModel::setSync(Sync* engine) {
    if (engine == m_sync)
        return;
    // The old engine's connections go before m_sync is replaced; otherwise its store would keep
    // triggering changed() for rows that come from another one.
    disconnect(m_connection);
    disconnect(m_channelConnection);
    m_sync = engine;
    if (m_sync) {
        m_connection =
            connect(&m_sync->storage(), &Storage::machinesChanged, this, &MachinePickerModel::changed);
        m_channelConnection =
            connect(&m_sync->storage(), &Storage::socketStatusChanged, this, &MachinePickerModel::changed);
    }
    emit changed();
}

QVariantList MachinePickerModel::rows() const {
    QVariantList list;
    // m_sync is a QPointer, so it is also null once the engine has been destroyed.
    if (!m_sync)
        return list;
    // Active machines only: each says "online", or "disconnected" while the realtime channel is down.
    const QString status =
        t(machinePresence(QJsonObject{{QStringLiteral("active"), true}}, !m_sync->storage().isChannelDown())
              .statusKey);
    for (const MachinePickerRow& row : machinePickerRows(m_sync->storage().allMachines()))
        list.append(QVariantMap{{QStringLiteral("id"), row.id},
                                {QStringLiteral("title"), row.title},
                                {QStringLiteral("subtitle"), row.subtitle},
                                {QStringLiteral("status"), status}});
    return list;
}

} // namespace tandry
