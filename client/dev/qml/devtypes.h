/*
 * Makes the developer screens' models creatable from QML by name. Each struct is only a carrier
 * for registration: QML_FOREIGN points at the real model class and QML_NAMED_ELEMENT sets its QML
 * name, so the model headers stay free of QML macros.
 */
#pragma once

#include "dev/build_constants.h"
#include "dev/dev_index_model.h"
#include "dev/device_info.h"
#include "dev/log_feed.h"
#include "dev/messages_demo.h"
#include "dev/tests_model.h"
#include "dev/todo_demo_model.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace tandry {

// A new model needs a struct like this one; Q_GADGET gives it the meta-object in which the
// registration data is stored.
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

struct LogFeedForeign {
    Q_GADGET
    QML_FOREIGN(tandry::LogFeed)
    QML_NAMED_ELEMENT(LogFeed)
};

struct DeviceInfoModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::DeviceInfoModel)
    QML_NAMED_ELEMENT(DeviceInfoModel)
};

struct BuildConstantsModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::BuildConstantsModel)
    QML_NAMED_ELEMENT(BuildConstantsModel)
};

struct MessagesDemoModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::MessagesDemoModel)
    QML_NAMED_ELEMENT(MessagesDemoModel)
};

struct TodoDemoModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::TodoDemoModel)
    QML_NAMED_ELEMENT(TodoDemoModel)
};

} // namespace tandry
