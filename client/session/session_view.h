#pragma once

#include "store/session.h"

#include <QString>

// What the session screen shows for the store's state: which of its three states, and the header's data.
namespace tandry::session {

enum class ScreenState { Loading, Deleted, Body };

struct SessionHeader {
    QString title;
    QString subtitle; // the path relative to home; empty without a path
    QString avatarId; // empty: no avatar
    QString flavor;
    bool online = false;    // the avatar is drawn in colour only while online
    bool connected = false; // false before the data is ready
    bool operator==(const SessionHeader&) const = default;
};

ScreenState screenState(bool dataReady, const Session* session);
SessionHeader sessionHeader(bool dataReady, const Session* session);

// The empty state's machine icon for the machine's os: "laptop", "desktop", "terminal" or "chip". "darwin"
// is tested before "win", which it contains.
QString machineIconFor(const QString& os);

// The agent has handed control to the terminal: the footer notice shows.
bool controlledByUser(const Session& session);

} // namespace tandry::session
