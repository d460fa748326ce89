#pragma once

// What the sync benchmarks build their engines and sessions from.

#include "encryption/encoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace tandry::bench {

// A token whose payload names the account (its signature is never checked here).
inline QString tokenFor(const QString& accountId) {
    const QByteArray payload = QJsonDocument(QJsonObject{{"sub", accountId}}).toJson(QJsonDocument::Compact);
    return "header." + encodeBase64(payload, Base64Variant::Url) + ".signature";
}

// An agent's reply of one text, as the companion writes it.
inline QJsonObject agentLine(const QString& uuid, const QString& text) {
    const QJsonObject message{{"role", "assistant"},
                              {"model", "claude-bench"},
                              {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", text}}}}};
    return QJsonObject{{"role", "agent"},
                       {"content", QJsonObject{{"type", "output"},
                                               {"data", QJsonObject{{"type", "assistant"},
                                                                    {"uuid", uuid},
                                                                    {"parentUuid", QJsonValue::Null},
                                                                    {"message", message}}}}}};
}

} // namespace tandry::bench
