#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>

namespace tandry {

// The client configuration carried in the build-time application configuration: the `extra.app` member of
// each copy (JSON texts, later copies overriding earlier ones member by member). A copy that is missing, not
// JSON or without that member adds nothing. Members in use: `postHogKey`, `serverUrl`, `elevenlabsApiKey`.
QJsonObject loadAppConfig(const QList<QByteArray>& copies);

} // namespace tandry
