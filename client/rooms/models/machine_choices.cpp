/*
 * Builds the rows of machines an agent can be placed on and picks the one chosen at first. Neither
 * function keeps state: defaultMachineChoice takes a list such as machineChoices returns, and its
 * "local" answer relies on that list's fixed first row.
 */
#include "rooms/models/machine_choices.h"

namespace tandry::rooms {

namespace {

// A key that is missing, not a string or only spaces reads as empty here, so the search moves on
// to the next key.
QString firstOf(const QJsonObject& metadata, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QString value = metadata.value(QLatin1String(key)).toString().trimmed();
        if (!value.isEmpty())
            return value;
    }
    return {};
}

} // namespace

QList<MachineChoice> machineChoices(const std::vector<QJsonObject>& machines) {
    QList<MachineChoice> out{{QStringLiteral("local"), QStringLiteral("localhost"),
                              QStringLiteral("This machine (local)"), QStringLiteral("localhost"), true}};
    for (const QJsonObject& machine : machines) {
        const QString id = machine.value("id").toString();
        // The id is what a choice is matched by, so a record without one gets no row.
        if (id.isEmpty())
            continue;
        const QJsonObject metadata = machine.value("metadata").toObject();
        QString label = firstOf(metadata, {"displayName", "host"});
        if (label.isEmpty())
            label = id.left(8);
        out.append(
            {id, label, label, firstOf(metadata, {"host", "platform"}), machine.value("active").toBool()});
    }
    return out;
}

QString defaultMachineChoice(const QList<MachineChoice>& choices, const QString& preferred) {
    // A preferred machine that has since left the account is not found here and falls back to
    // "local".
    for (const MachineChoice& choice : choices)
        if (!preferred.isEmpty() && choice.id == preferred)
            return preferred;
    return QStringLiteral("local");
}

} // namespace tandry::rooms
