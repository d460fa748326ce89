#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace tandry {
class RoomsStorage;
}

namespace tandry::voice {

// What the Rooms voice agent is told about every Rooms conversation.
struct RoomsSnapshot {
    QList<QJsonObject> threads; // the non-archived threads
    QList<QJsonObject> channels;
    QList<QJsonObject> agents;
};

RoomsSnapshot roomsSnapshot(const RoomsStorage& storage);

// The latest-message line, the focus line and as many thread blocks as fit in `maxChars`.
QString buildRoomsContext(const RoomsSnapshot& rooms, const QString& focusThreadId = {}, int maxChars = 8000);

} // namespace tandry::voice
