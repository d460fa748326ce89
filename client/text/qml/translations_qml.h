#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace tandry {

// The interface texts for QML: Translations.t("common.cancel"), Translations.t("time.minutesAgo", {count:
// 5}).
class TranslationsQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Translations)
    QML_SINGLETON
    Q_PROPERTY(QString currentLanguage READ currentLanguage CONSTANT)

public:
    static TranslationsQml* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    QString currentLanguage() const;

    // params: a record of named parameters; leaving it out calls a function leaf without them.
    Q_INVOKABLE QString t(const QString& key, const QJSValue& params = QJSValue()) const;

private:
    using QObject::QObject;
};

} // namespace tandry
