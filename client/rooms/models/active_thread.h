#pragma once

#include <QString>

namespace tandry::rooms {

// The Rooms thread the conversation screen shows, or empty: its replies raise no desktop notification.
void setActiveRoomsThread(const QString& threadId);
QString activeRoomsThread();

} // namespace tandry::rooms
