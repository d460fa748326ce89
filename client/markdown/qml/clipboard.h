#pragma once

#include <QObject>
#include <QQmlEngine>

namespace tandry {

// The system clipboard for QML: Clipboard.copy(text). Returns whether the text was handed over.
class Clipboard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE bool copy(const QString& text) const;
    Q_INVOKABLE QString text() const;
};

} // namespace tandry
