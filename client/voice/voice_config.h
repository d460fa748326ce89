#pragma once

#include "voice/voice_session.h"

#include <QUrl>

namespace tandry::voice {

// The voice service settings handed over at start: the read-out key, the hosted agents' ids and the
// service's address. The key is never logged, shown or written anywhere.
struct VoiceConfig {
    QString key;
    VoiceAgents agents;
    QUrl service;
};

// From the program's environment: TANDRY_VOICE_AGENT_ID, TANDRY_VOICE_ROOMS_AGENT_ID and TANDRY_VOICE_URL
// (the provider's host when unset). The key is not read here: see takeVoiceKeyFromEnvironment.
VoiceConfig voiceConfigFromEnvironment();

// TANDRY_VOICE_KEY, trimmed, taken out of the environment as it is read, so that no program started later
// (the browser the system opener starts) inherits it. Read once at the program's start; whoever needs the key
// is handed it from there.
QString takeVoiceKeyFromEnvironment();

// An agent id as the service makes them: a prefix word, "_" and 28 lower-case letters and digits.
bool isAgentId(const QString& id);

} // namespace tandry::voice
