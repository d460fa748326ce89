#pragma once

#include "dev/dev_index_model.h"
#include "dev/tests_model.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace tandry {

struct TestsModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::TestsModel)
    QML_NAMED_ELEMENT(TestsModel)
};

struct DevIndexModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::DevIndexModel)
    QML_NAMED_ELEMENT(DevIndexModel)
};

} // namespace tandry
