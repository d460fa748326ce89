#pragma once

#include "rooms/rooms_clock.h"

#include <QString>

namespace tandry::rooms {

// Client-made identifiers: a prefix, the time in ms and random base-36 letters.
QString newAgentId(const RoomsClock& clock);
QString newAgentThreadId(const RoomsClock& clock);
QString newChannelId(const RoomsClock& clock);
QString newChannelThreadId(const RoomsClock& clock);
QString newChatThreadId(const RoomsClock& clock);
QString newUserMessageId(const RoomsClock& clock);
QString newAgentReplyId(const RoomsClock& clock, const QString& agentId);
QString newSystemLineId(const RoomsClock& clock, const QString& suffix); // agent id, "cmd" or "cap"
QString newErrorLineId(const RoomsClock& clock, const QString& agentId);
QString newWatcherPostId(const RoomsClock& clock, const QString& watcherId);
QString newWatcherId(const RoomsClock& clock);
QString newTeamId(const RoomsClock& clock);
QString newWorkflowId(const RoomsClock& clock);

// A message's time: the first run of at least twelve decimal digits in its id, as ms (0 when none).
qint64 messageTime(const QString& id);

} // namespace tandry::rooms
