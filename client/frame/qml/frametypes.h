/*
 * Makes the frame's C++ classes available to QML through empty gadget structs, each tying a
 * foreign class to the element name QML uses for it. The classes therefore need no QML macros of
 * their own.
 */
#pragma once

#include "frame/command_palette.h"
#include "frame/navigator.h"
#include "frame/route_actions.h"
#include "frame/session_list_model.h"
#include "frame/voice_bar.h"
#include "frame/window_rules.h"

#include <QtQml/qqml.h>

// The frame's C++ types as QML sees them; the classes themselves stay free of QML.
namespace tandry::frame::qml {

struct NavigatorForeign {
    Q_GADGET
    QML_FOREIGN(tandry::frame::Navigator)
    QML_NAMED_ELEMENT(Navigator)
};

struct SessionListModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::frame::SessionListModel)
    QML_NAMED_ELEMENT(SessionListModel)
};

struct RouteActionsForeign {
    Q_GADGET
    QML_FOREIGN(tandry::frame::RouteActions)
    QML_NAMED_ELEMENT(RouteActions)
};

// As a singleton it is reached by its type name, and QML does not create instances of it as it
// does of Navigator.
struct WindowRulesForeign {
    Q_GADGET
    QML_FOREIGN(tandry::frame::WindowRules)
    QML_NAMED_ELEMENT(WindowRules)
    QML_SINGLETON
};

struct VoiceBarRulesForeign {
    Q_GADGET
    QML_FOREIGN(tandry::frame::VoiceBarRules)
    QML_NAMED_ELEMENT(VoiceBarRules)
    QML_SINGLETON
};

struct CommandPaletteModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::frame::CommandPaletteModel)
    QML_NAMED_ELEMENT(CommandPaletteModel)
};

} // namespace tandry::frame::qml
