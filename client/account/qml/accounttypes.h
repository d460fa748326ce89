/*
 * Makes the account classes usable from QML: the empty gadgets register classes whose own headers
 * carry no QML registration, and AccountText offers the terminal key functions as a singleton.
 */
#pragma once

#include "account/device_link_request.h"
#include "account/link_approval.h"
#include "account/secret_key_restore.h"
#include "account/server_check.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace tandry::qml {

struct DeviceLinkRequestForeign {
    Q_GADGET
    QML_FOREIGN(tandry::DeviceLinkRequest)
    QML_NAMED_ELEMENT(DeviceLinkRequest)
};

struct SecretKeyRestoreForeign {
    Q_GADGET
    QML_FOREIGN(tandry::SecretKeyRestore)
    QML_NAMED_ELEMENT(SecretKeyRestore)
};

struct ServerFormForeign {
    Q_GADGET
    QML_FOREIGN(tandry::ServerForm)
    QML_NAMED_ELEMENT(ServerForm)
};

struct LinkApprovalForeign {
    Q_GADGET
    QML_FOREIGN(tandry::LinkApproval)
    QML_NAMED_ELEMENT(LinkApproval)
};

// The small text rules the door's screens show.
class AccountText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    Q_INVOKABLE QString terminalKeyFromParams(const QVariantMap& params) const {
        // The namespace is needed: inside the class the bare name finds this method, which would
        // call itself.
        return tandry::terminalKeyFromParams(params);
    }
    Q_INVOKABLE QString terminalKeyFromFragment(const QString& fragment) const {
        return tandry::terminalKeyFromFragment(fragment);
    }
};

} // namespace tandry::qml
