#pragma once

#include "connection/rest_client.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tandry {

// Other users and friends. Profiles are validated; an answer that fails its schema gives the empty result.
QCoro::Task<QJsonArray> searchUsersByUsername(const RestClient& client, AuthCredentials credentials,
                                              QString query);
QCoro::Task<std::optional<QJsonObject>> getUserProfile(const RestClient& client, AuthCredentials credentials,
                                                       QString userId);
QCoro::Task<std::optional<QJsonObject>> sendFriendRequest(const RestClient& client,
                                                          AuthCredentials credentials, QString userId);
QCoro::Task<std::optional<QJsonObject>> removeFriend(const RestClient& client, AuthCredentials credentials,
                                                     QString userId);
QCoro::Task<QJsonArray> getFriendsList(const RestClient& client, AuthCredentials credentials);

} // namespace tandry
