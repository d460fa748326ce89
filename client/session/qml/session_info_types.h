#pragma once

#include "session/join_session_model.h"
#include "session/session_history_model.h"
#include "session/session_info_model.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace tandry {

// The session info model with the system clipboard as its copy target.
class SessionInfoModelQml : public SessionInfoModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(SessionInfoModel)

public:
    explicit SessionInfoModelQml(QObject* parent = nullptr);
};

struct JoinSessionModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::JoinSessionModel)
    QML_NAMED_ELEMENT(JoinSessionModel)
};

struct SessionHistoryModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::SessionHistoryModel)
    QML_NAMED_ELEMENT(SessionHistoryModel)
};

} // namespace tandry
