#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>

namespace tandry {

// The build-time application configuration this program carries: the texts of the files the build was given
// (TANDRY_APP_CONFIG), in order; none by default.
QList<QByteArray> builtInAppConfigCopies();

// The client configuration loaded from them once (loadAppConfig): `postHogKey`, `serverUrl` and the like.
const QJsonObject& appConfig();

// The developer switch that sends the console to a log server: only in a build made with
// DANGEROUSLY_LOG_TO_SERVER_FOR_AI_AUTO_DEBUGGING, and only when the app configuration names a server
// (`serverUrl`), the console's debug, info, warning and error messages go nowhere from then on. Otherwise,
// and on every call after the first, it does nothing.
void monkeyPatchConsoleForRemoteLoggingForFasterAiAutoDebuggingOnlyInLocalBuilds();

// Whether this build was made with that option.
bool consoleRelayBuild();

// The switch with its inputs given: silences the console when `buildOption` is set and `config` names a
// server. True when it did.
bool silenceConsoleForServerLogging(bool buildOption, const QJsonObject& config);

} // namespace tandry
