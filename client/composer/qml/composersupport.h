#pragma once

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace tandry::composer {

// What QML cannot ask by itself: whether a screen handles one of the composer's signals (a button shows only
// when its action is given).
class ComposerSupport : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ComposerSupport)
    QML_SINGLETON

public:
    using QObject::QObject;
    // True when `signalName` (a signal without parameters' names, e.g. "attachPress") of `object` has a
    // handler or connection.
    Q_INVOKABLE bool handled(QObject* object, const QString& signalName) const;
};

} // namespace tandry::composer
