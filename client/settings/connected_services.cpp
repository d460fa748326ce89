/*
 * Picks the known services out of a profile's keys and gives them their display names and tints.
 * The profile is the outer loop and the table the inner one, which is what keeps the profile's
 * order.
 */
#include "settings/connected_services.h"

#include <array>

namespace tandry {

QVector<ConnectedService> knownConnectedServices(const QJsonArray& profileServices) {
    static const std::array<ConnectedService, 5> table{{
        {QStringLiteral("anthropic"), QStringLiteral("Claude Code"), false},
        {QStringLiteral("gemini"), QStringLiteral("Google Gemini"), false},
        {QStringLiteral("openai"), QStringLiteral("OpenAI Codex"), true},
        {QStringLiteral("qwen"), QStringLiteral("Qwen Code"), false},
        {QStringLiteral("zai"), QStringLiteral("Z.ai"), false},
    }};
    QVector<ConnectedService> shown;
    for (const QJsonValue& value : profileServices) {
        const QString key = value.toString();
        for (const ConnectedService& service : table) {
            // Looks at what was appended so far: "zai", "gemini", "zai" gives two entries. A value
            // that is not a string reads as an empty key, which matches no row.
            const bool seen = std::any_of(shown.begin(), shown.end(),
                                          [&](const ConnectedService& s) { return s.key == key; });
            if (service.key == key && !seen)
                shown.append(service);
        }
    }
    return shown;
}

} // namespace tandry
