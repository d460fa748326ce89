#include "rooms/models/active_thread.h"

namespace tandry::rooms {

namespace {
QString& active() {
    static QString thread;
    return thread;
}
} // namespace

void setActiveRoomsThread(const QString& threadId) {
    active() = threadId;
}

QString activeRoomsThread() {
    return active();
}

} // namespace tandry::rooms
