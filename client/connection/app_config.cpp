/*
 * Merges the copies by writing each member over what is already there: {a: 1, b: 2} followed by
 * {b: 3} gives {a: 1, b: 3}.
 */
#include "connection/app_config.h"

#include "encryption/json.h"

namespace tandry {

QJsonObject loadAppConfig(const QList<QByteArray>& copies) {
    QJsonObject merged;
    for (const QByteArray& copy : copies) {
        const auto json = parseJson(copy);
        if (!json)
            continue;
        // A missing or mistyped level turns into an empty object, so the loop adds nothing.
        const QJsonObject app =
            json->toObject().value(QLatin1String("extra")).toObject().value(QLatin1String("app")).toObject();
        for (auto it = app.begin(); it != app.end(); ++it)
            merged.insert(it.key(), it.value());
    }
    return merged;
}

} // namespace tandry
