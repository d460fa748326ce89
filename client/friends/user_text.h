#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace tandry {

// First and last name joined by a blank (empty parts left out), else the user name.
QString userDisplayName(const QJsonObject& user);

// The avatar's address: its `url`, else its `path`; empty without an avatar.
QString userAvatarUrl(const QJsonObject& user);

// The address of the user's GitHub page, empty for a user name that could not be one.
QString githubProfileUrl(const QString& username);

// A search result's button: {textKey, enabled, busy}. While its request is sent, a spinner; "friend",
// "pending" and "requested" are disabled with their text; anything else offers "Add Friend".
QVariantMap searchButtonState(const QString& status, bool sending);

// The profile's actions for a relationship: [{action, textKey, tint, confirm}] with action one of
// "remove", "accept", "deny", "cancel", "request"; `confirm` names the confirmation to ask first ("" for
// none).
QVariantList profileActions(const QString& status);

} // namespace tandry
