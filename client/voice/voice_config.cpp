#include "voice/voice_config.h"

#include "voice/speech_service.h"

#include <QRegularExpression>

namespace tandry::voice {

VoiceConfig voiceConfigFromEnvironment() {
    VoiceConfig config;
    config.key = qEnvironmentVariable("TANDRY_VOICE_KEY").trimmed();
    config.agents.sessionAgentId = qEnvironmentVariable("TANDRY_VOICE_AGENT_ID").trimmed();
    config.agents.roomsAgentId = qEnvironmentVariable("TANDRY_VOICE_ROOMS_AGENT_ID").trimmed();
    const QString url = qEnvironmentVariable("TANDRY_VOICE_URL").trimmed();
    config.service = QUrl(url.isEmpty() ? QString::fromLatin1(ElevenLabsSpeech::kDefaultHost) : url);
    return config;
}

bool isAgentId(const QString& id) {
    static const QRegularExpression shape(QStringLiteral("^[a-z]+_[a-z0-9]{28}$"));
    return id.size() == 34 && shape.match(id).hasMatch();
}

} // namespace tandry::voice
