/*
 * Registers the Rooms model classes with QML from the outside, through one small gadget per class
 * that carries only the registration macros and no data or behaviour. QML_FOREIGN names the C++
 * class and QML_NAMED_ELEMENT the name QML code uses for it. The listed classes can be created in
 * QML, except for the one singleton at the end.
 */
#pragma once

#include "rooms/models/active_thread.h"
#include "rooms/models/link_preview.h"
#include "rooms/models/room_screen_model.h"
#include "rooms/models/rooms_panels.h"
#include "rooms/models/rooms_teams.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace tandry::rooms {

struct RoomScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::rooms::RoomScreenModel)
    QML_NAMED_ELEMENT(RoomScreenModel)
};
struct RoomsSidebarModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::rooms::RoomsSidebarModel)
    QML_NAMED_ELEMENT(RoomsSidebarModel)
};
struct RoomsSearchModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::rooms::RoomsSearchModel)
    QML_NAMED_ELEMENT(RoomsSearchModel)
};
struct RoomsEditorModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::rooms::RoomsEditorModel)
    QML_NAMED_ELEMENT(RoomsEditorModel)
};
struct LinkPreviewForeign {
    Q_GADGET
    QML_FOREIGN(tandry::rooms::LinkPreview)
    QML_NAMED_ELEMENT(LinkPreview)
};
struct RoomsLogsModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::rooms::RoomsLogsModel)
    QML_NAMED_ELEMENT(RoomsLogsModel)
};
struct RoomsTeamsModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::rooms::RoomsTeamsModel)
    QML_NAMED_ELEMENT(RoomsTeamsModel)
};

// The QML name, RoomsActiveThread, differs from the C++ name. As a singleton it is reached by that
// name and shared within an engine, not created by each screen.
struct ActiveRoomsThreadForeign {
    Q_GADGET
    QML_FOREIGN(tandry::rooms::ActiveRoomsThread)
    QML_NAMED_ELEMENT(RoomsActiveThread)
    QML_SINGLETON
};

} // namespace tandry::rooms
