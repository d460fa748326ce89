#pragma once

#include "connection/rest_client.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tandry {

// Encrypted artifacts on the server; the bodies and answers are as the server sends them (sealed headers and
// bodies, wrapped data keys). A missing artifact fails with "Artifact not found".
QCoro::Task<QJsonArray> fetchArtifacts(const RestClient& client, AuthCredentials credentials);
QCoro::Task<QJsonObject> fetchArtifact(const RestClient& client, AuthCredentials credentials, QString id);
// Fails with "Artifact ID already exists" on 409.
QCoro::Task<QJsonObject> createArtifact(const RestClient& client, AuthCredentials credentials,
                                        QJsonObject body);
// {success, headerVersion, bodyVersion, error}; a version conflict is a result, not a failure.
QCoro::Task<QJsonObject> updateArtifact(const RestClient& client, AuthCredentials credentials, QString id,
                                        QJsonObject body);
QCoro::Task<> deleteArtifact(const RestClient& client, AuthCredentials credentials, QString id);

} // namespace tandry
