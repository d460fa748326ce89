#pragma once

#include "dev/tests_model.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace tandry {

struct TestsModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::TestsModel)
    QML_NAMED_ELEMENT(TestsModel)
};

} // namespace tandry
