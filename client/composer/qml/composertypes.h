#pragma once

#include "composer/agent_modes_model.h"
#include "composer/git_badge.h"
#include "composer/session_composer_model.h"
#include "composer/suggestion_engine.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace tandry::composer {

// QML knows this class as AgentModes, without the Model suffix.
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

struct GitBadgeForeign {
    Q_GADGET
    QML_FOREIGN(tandry::composer::GitBadgeModel)
    QML_NAMED_ELEMENT(GitBadgeModel)
};

} // namespace tandry::composer
