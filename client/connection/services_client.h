#pragma once

#include "connection/rest_client.h"

#include <QJsonObject>

namespace tandry {

// Connected AI-vendor accounts ("anthropic", "gemini", "openai", "qwen", "zai") and the GitHub connection.
QCoro::Task<> connectService(const RestClient& client, AuthCredentials credentials, QString service,
                             QJsonObject token);
QCoro::Task<> disconnectService(const RestClient& client, AuthCredentials credentials, QString service);
// The OAuth parameters whose `url` the caller opens; a 400 fails with a TandryError that cannot be retried.
QCoro::Task<QJsonObject> getGitHubOAuthParams(const RestClient& client, AuthCredentials credentials,
                                              QString clientKind = QStringLiteral("web"));
QCoro::Task<> disconnectGitHub(const RestClient& client, AuthCredentials credentials);

} // namespace tandry
