#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <vector>

namespace tandry::rooms {

// A machine a new agent can run on, as the new-agent editor lists it.
struct MachineChoice {
    QString id;     // "local" or the machine's id
    QString label;  // what the agent's machine label becomes
    QString title;  // the row's first line
    QString detail; // the row's second line
    bool online = false;

    friend bool operator==(const MachineChoice&, const MachineChoice&) = default;
};

// "This machine (local)" (always online), then each of the account's machines (their records as the store
// keeps them): the display name, else the host, else the first 8 characters of the id; below it the host,
// else the platform; online while the machine is active.
QList<MachineChoice> machineChoices(const std::vector<QJsonObject>& machines);

// The device's preferred gateway machine when it is one of the choices, else "local".
QString defaultMachineChoice(const QList<MachineChoice>& choices, const QString& preferred);

} // namespace tandry::rooms
