#pragma once

#include <QJsonArray>
#include <QString>
#include <QVector>

namespace tandry {

// A vendor account the account screen can show.
struct ConnectedService {
    QString key;         // "anthropic", ...
    QString name;        // "Claude Code", ...
    bool tinted = false; // the mark takes the text colour
};

// The profile's services that the screen knows, in the profile's order; unknown keys (a future vendor) and
// anything that is not a text are left out, and so is a repeat.
QVector<ConnectedService> knownConnectedServices(const QJsonArray& profileServices);

} // namespace tandry
