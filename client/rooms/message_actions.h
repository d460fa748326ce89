#pragma once

#include <QString>

#include <functional>

namespace tandry {

class RoomsStorage;

namespace rooms {

// The user picks one of the options of an agent's question: the card is marked answered, the choice is
// recorded in the audit log and sent on as a message ("@Agent option" in a channel, else the option).
void answerAsk(RoomsStorage& storage, const QString& threadId, const QString& messageId,
               const QString& option, bool inChannel, const std::function<void(const QString& text)>& send);

// Deletes a message from its thread and records the deletion in the audit log.
void deleteMessageRecorded(RoomsStorage& storage, const QString& threadId, const QString& messageId);

} // namespace rooms
} // namespace tandry
