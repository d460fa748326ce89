#pragma once

#include "sync/sync.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <vector>

namespace tandry {

// One machine offered by the machine picker: its name (display name, else host, else id), the host under it
// when that differs, and its id.
struct MachinePickerRow {
    QString id;
    QString title;
    QString subtitle;
    bool operator==(const MachinePickerRow&) const = default;
};
std::vector<MachinePickerRow> machinePickerRows(const std::vector<QJsonObject>& activeMachines);

// The active machines, newest first, for the machine picker; follows the store.
class MachinePickerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(tandry::Sync* sync READ sync WRITE setSync NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed) // [{id, title, subtitle, status}]
public:
    using QObject::QObject;
    Sync* sync() const { return m_sync; }
    void setSync(Sync* engine);
    QVariantList rows() const;

signals:
    void changed();

private:
    QPointer<Sync> m_sync;
    QMetaObject::Connection m_connection;
    QMetaObject::Connection m_channelConnection;
};

} // namespace tandry
