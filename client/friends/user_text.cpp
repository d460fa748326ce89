/*
 * Maps a user's JSON fields and relationship status to plain values for the friends screens:
 * names, addresses, a button state and a list of actions. The functions share no changing state
 * and do not call each other. Missing, null or non-string fields read as empty strings, so the
 * fallbacks only test for emptiness. Labels leave here as text keys, and both status functions
 * treat an unknown status as no relationship.
 */
#include "friends/user_text.h"

#include <QRegularExpression>
#include <QUrl>

namespace tandry {

QString userDisplayName(const QJsonObject& user) {
    QStringList parts;
    for (const char* field : {"firstName", "lastName"}) {
        const QString part = user.value(QLatin1String(field)).toString().trimmed();
        if (!part.isEmpty())
            parts << part;
    }
    return parts.isEmpty() ? user.value(QLatin1String("username")).toString() : parts.join(QLatin1Char(' '));
}

QString userAvatarUrl(const QJsonObject& user) {
    // A missing or null avatar becomes an empty object, so both lookups below give an empty string
    // without a check of their own.
    const QJsonObject avatar = user.value(QLatin1String("avatar")).toObject();
    const QString url = avatar.value(QLatin1String("url")).toString();
    return url.isEmpty() ? avatar.value(QLatin1String("path")).toString() : url;
}

QString githubProfileUrl(const QString& username) {
    // GitHub user names are letters, digits and single hyphens; anything else is not opened.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]{0,38})$"));
    // One first character and up to 38 more make 39, so a name of 40 letters gives an empty
    // address.
    if (!valid.match(username).hasMatch())
        return {};
    return QStringLiteral("https://github.com/") + username;
}

QVariantMap searchButtonState(const QString& status, bool sending) {
    auto state = [](const char* key, bool enabled, bool busy) {
        return QVariantMap{{QStringLiteral("textKey"), QString::fromLatin1(key)},
                           {QStringLiteral("enabled"), enabled},
                           {QStringLiteral("busy"), busy}};
    };
    // Tested before the status, so a request under way disables the button whatever the
    // relationship is.
    if (sending)
        return state("", false, true);
    if (status == QLatin1String("friend"))
        return state("friends.alreadyFriends", false, false);
    if (status == QLatin1String("pending"))
        return state("friends.requestPending", false, false);
    if (status == QLatin1String("requested"))
        return state("friends.requestSent", false, false);
    return state("friends.addFriend", true, false);
}

QVariantList profileActions(const QString& status) {
    auto action = [](const char* id, const char* key, const char* tint, const char* confirm) {
        return QVariantMap{{QStringLiteral("action"), QString::fromLatin1(id)},
                           {QStringLiteral("textKey"), QString::fromLatin1(key)},
                           {QStringLiteral("tint"), QString::fromLatin1(tint)},
                           {QStringLiteral("confirm"), QString::fromLatin1(confirm)}};
    };
    if (status == QLatin1String("friend"))
        return {action("remove", "friends.removeFriend", "#FF3B30", "remove")};
    if (status == QLatin1String("pending"))
        return {action("accept", "friends.acceptRequest", "#34C759", ""),
                action("deny", "friends.denyRequest", "#FF3B30", "")};
    if (status == QLatin1String("requested"))
        return {action("cancel", "friends.cancelRequest", "#FF9500", "cancel")};
    // "none", "rejected" and a status not listed above, such as "blocked", all end here with one
    // action that asks for no confirmation.
    return {action("request", "friends.requestFriendship", "#007AFF", "")};
}

} // namespace tandry
