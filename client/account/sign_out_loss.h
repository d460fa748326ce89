#pragma once

#include <QString>

namespace tandry {

// What a sign-out would delete that the user has not yet handed to the server: messages still waiting in
// the outbox and edits typed but not saved (tasks, new tasks, artifacts). Empty when nothing would be lost.
QString signOutLossText(int unsentMessages, int unsavedEdits);

} // namespace tandry
