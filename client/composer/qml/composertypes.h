#pragma once

#include "composer/agent_modes_model.h"
#include "composer/session_composer_model.h"
#include "composer/suggestion_engine.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace tandry::composer {

struct AgentModesForeign {
    Q_GADGET
    QML_FOREIGN(tandry::composer::AgentModesModel)
    QML_NAMED_ELEMENT(AgentModes)
};

struct SuggestionEngineForeign {
    Q_GADGET
    QML_FOREIGN(tandry::composer::SuggestionEngine)
    QML_NAMED_ELEMENT(SuggestionEngine)
};

struct SessionComposerModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::composer::SessionComposerModel)
    QML_NAMED_ELEMENT(SessionComposerModel)
};

} // namespace tandry::composer
