#include "translations_qml.h"

#include "text/translations.h"

#include <QVariantMap>

namespace tandry {

TranslationsQml* TranslationsQml::create(QQmlEngine*, QJSEngine*) {
    return new TranslationsQml();
}

QString TranslationsQml::currentLanguage() const {
    return getCurrentLanguage();
}

QString TranslationsQml::t(const QString& key, const QJSValue& params) const {
    if (params.isUndefined() || params.isNull())
        return tandry::t(key);
    // Anything but a record names no parameters: a fixed text still shows, a function leaf gives the key.
    if (!params.isObject() || params.isArray() || params.isCallable())
        return tandry::t(key, QVariantMap());
    return tandry::t(key, params.toVariant().toMap());
}

} // namespace tandry
