#include "voice/voice_config.h"

#include "voice/speech_service.h"

#include <QRegularExpression>

namespace tandry::voice {

namespace {

// An agent id from the environment; one of another shape counts as none (the assistant then says it is not
// configured), with a note naming the variable.
QString agentIdFrom(const char* variable) {
    const QString id = qEnvironmentVariable(variable).trimmed();
    if (id.isEmpty() || isAgentId(id))
        return id;
    qWarning("%s is not a voice agent id (a word, \"_\" and 28 lower-case letters and digits): ignored",
             variable);
    return {};
}

} // namespace

VoiceConfig voiceConfigFromEnvironment() {
    VoiceConfig config;
    config.key = qEnvironmentVariable("TANDRY_VOICE_KEY").trimmed();
    config.agents.sessionAgentId = agentIdFrom("TANDRY_VOICE_AGENT_ID");
    config.agents.roomsAgentId = agentIdFrom("TANDRY_VOICE_ROOMS_AGENT_ID");
    const QString url = qEnvironmentVariable("TANDRY_VOICE_URL").trimmed();
    config.service = QUrl(url.isEmpty() ? QString::fromLatin1(ElevenLabsSpeech::kDefaultHost) : url);
    return config;
}

bool isAgentId(const QString& id) {
    static const QRegularExpression shape(QStringLiteral("^[a-z]+_[a-z0-9]{28}$"));
    return id.size() == 34 && shape.match(id).hasMatch();
}

} // namespace tandry::voice
