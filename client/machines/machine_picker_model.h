#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <vector>

namespace tandry {

class Sync;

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
    Q_PROPERTY(QObject* sync READ syncObject WRITE setSyncObject NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed) // [{id, title, subtitle, status}]
public:
    using QObject::QObject;
    QObject* syncObject() const;
    void setSyncObject(QObject* sync);
    QVariantList rows() const;

signals:
    void changed();

private:
    QPointer<Sync> m_sync;
    QMetaObject::Connection m_connection;
    QMetaObject::Connection m_channelConnection;
};

} // namespace tandry
