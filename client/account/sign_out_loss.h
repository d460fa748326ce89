#pragma once

#include <QString>

namespace tandry {

// What a sign-out would delete that the user has not yet handed to the server: messages still waiting in
// the outbox, edits typed but not saved (tasks, new tasks, artifacts), text typed into a session's reply box
// and not sent, and Rooms records that never reached the server. One line per kind, in the interface
// language; empty when nothing would be lost.
QString signOutLossText(int unsentMessages, int unsavedEdits, int unsentDrafts, bool roomsUnsynced = false);

} // namespace tandry
