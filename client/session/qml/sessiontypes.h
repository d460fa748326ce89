#pragma once

#include "session/chat_time.h"
#include "session/session_screen_model.h"

#include <QFile>
#include <QObject>
#include <QUrl>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace tandry::session {

struct SessionScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::session::SessionScreenModel)
    QML_NAMED_ELEMENT(SessionScreenModel)
};

// The chat's time-reveal rules and the check for screens of modules that may not be built in yet.
class ChatSupport : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatSupport)
    QML_SINGLETON
    Q_PROPERTY(double revealDistance READ revealDistance CONSTANT)

public:
    using QObject::QObject;
    double revealDistance() const { return kTimeRevealDistance; }
    Q_INVOKABLE double revealShift(double horizontalMovement) const {
        return timeRevealShift(horizontalMovement);
    }
    Q_INVOKABLE double revealOpacity(double shift) const { return timeRevealOpacity(shift); }
    // Whether a qrc: file is compiled into the program (a card or composer module that has landed).
    Q_INVOKABLE bool hasFile(const QString& url) const {
        const QUrl parsed(url);
        return parsed.scheme() == u"qrc" && QFile::exists(QLatin1Char(':') + parsed.path());
    }
};

} // namespace tandry::session
