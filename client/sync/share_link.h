#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace tandry {

// The origin at which the hosted web client is served; share links point there.
inline constexpr auto kShareLinkOrigin = "https://app.tandry.dev";

struct SessionShareLink {
    QString token;
    QString key; // base64url of the session's data key, as carried in the fragment
    bool operator==(const SessionShareLink&) const = default;
};

// The key travels only in the fragment, which is never sent to a server.
QString buildSessionShareLink(const QString& token, QByteArrayView key,
                              const QString& origin = kShareLinkOrigin);

// Accepts a link of any origin, or only its "?t=...#k=..." part; null unless both parts are present.
std::optional<SessionShareLink> parseSessionShareLink(const QString& text);

} // namespace tandry
