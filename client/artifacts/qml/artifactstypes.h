/*
 * Makes the three artifact models usable from QML under their own class names; each struct is only
 * a carrier for the registration macros, so the models themselves need none for this module.
 */
#pragma once

#include "artifacts/artifact_editor_model.h"
#include "artifacts/artifact_list_model.h"
#include "artifacts/artifact_view_model.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace tandry {

struct ArtifactListModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::ArtifactListModel)
    QML_NAMED_ELEMENT(ArtifactListModel)
};

struct ArtifactViewModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::ArtifactViewModel)
    QML_NAMED_ELEMENT(ArtifactViewModel)
};

struct ArtifactEditorModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::ArtifactEditorModel)
    QML_NAMED_ELEMENT(ArtifactEditorModel)
};

} // namespace tandry
