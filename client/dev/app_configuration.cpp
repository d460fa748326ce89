/*
 * Loads the app configuration on first use and can silence Qt's message output. The one-time
 * switch hands the build option and the configuration to the function that swaps the message
 * handler, and the replaced handler is kept for fatal messages.
 */
#include "dev/app_configuration.h"

#include "connection/app_config.h"

#include <QtGlobal>

namespace tandry {

namespace {

QtMessageHandler& handlerBefore() {
    static QtMessageHandler before = nullptr;
    return before;
}

// Drops what the console would print; a fatal message still goes where it went, since the program ends.
void silentHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg && handlerBefore())
        handlerBefore()(type, context, text);
}

} // namespace

const QJsonObject& appConfig() {
    static const QJsonObject config = loadAppConfig(builtInAppConfigCopies());
    return config;
}

bool consoleRelayBuild() {
#ifdef DANGEROUSLY_LOG_TO_SERVER_FOR_AI_AUTO_DEBUGGING
    return true;
#else
    return false;
#endif
}

bool silenceConsoleForServerLogging(bool buildOption, const QJsonObject& config) {
    if (!buildOption || config.value(QLatin1String("serverUrl")).toString().isEmpty())
        return false;
    const QtMessageHandler before = qInstallMessageHandler(silentHandler);
    // When the console is already silenced, Qt hands back silentHandler itself; keeping that would
    // make a fatal message call it without end.
    if (before != silentHandler)
        handlerBefore() = before;
    return true;
}

void monkeyPatchConsoleForRemoteLoggingForFasterAiAutoDebuggingOnlyInLocalBuilds() {
    static bool called = false;
    if (called)
        return;
    // Set before the outcome is known, so a first call that silences nothing uses up the switch
    // too.
    called = true;
    silenceConsoleForServerLogging(consoleRelayBuild(), appConfig());
}

} // namespace tandry
