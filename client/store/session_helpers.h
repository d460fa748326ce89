#pragma once

#include "store/session.h"

#include <QDate>
#include <QStringList>
#include <QTimeZone>

#include <functional>

// Small shared pieces for naming sessions, describing their state and formatting their paths and times.
namespace tandry {

inline constexpr const char* MINIMUM_CLI_VERSION = "0.10.0";

QString getSessionName(const Session& session);
QString getSessionAvatarId(const Session& session);
QString getSessionSubtitle(const Session& session);

struct SessionStatus {
    QString state; // "disconnected", "permission_required", "thinking" or "waiting"
    bool isConnected = false;
    QString statusText;
    bool shouldShowStatus = false;
    QString statusColor;
    QString statusDotColor;
    bool isPulsing = false;
    bool operator==(const SessionStatus&) const = default;
};

const QStringList& thinkingVerbs(); // the 89 verbs shown while an agent works

// Keeps one thinking verb per session, drawn again only when the session's online state, pending-request
// state or thinking flag changes.
class ThinkingVerbPicker {
public:
    explicit ThinkingVerbPicker(std::function<int(int bound)> random = {});
    QString verbFor(const Session& session);
    void forget(const QString& sessionId) { picks_.remove(sessionId); }

private:
    struct Pick {
        bool online;
        bool pending;
        bool thinking;
        QString verb;
    };
    std::function<int(int)> random_;
    QHash<QString, Pick> picks_;
};

SessionStatus sessionStatus(const Session& session, const QString& thinkingVerb, qint64 now,
                            const QTimeZone& zone = QTimeZone::systemTimeZone());
// The same as the screens show it: while the realtime channel is down nothing says whether an agent is still
// there, so a session the server last saw active shows "disconnected" instead of "online" or its work.
SessionStatus sessionStatus(const Session& session, const QString& thinkingVerb, qint64 now,
                            const QTimeZone& zone, bool channelConnected);

QString formatLastSeen(double time, qint64 now, bool isActive = false,
                       const QTimeZone& zone = QTimeZone::systemTimeZone());
QString formatPathRelativeToHome(const QString& path, const QString& homeDir = {});
QString formatOSPlatform(const QString& platform = {});
QString resolvePath(const QString& path, const std::optional<QJsonObject>& metadata = std::nullopt);
QString resolveAbsolutePath(const QString& path, const QString& homeDir = {});

int compareVersions(const QString& a, const QString& b);
bool isVersionSupported(const QString& version, const QString& minimum = MINIMUM_CLI_VERSION);

QString getAgentProviderName(const QString& flavor = {});

// Header of a run of sessions in the session list: "Today", "Yesterday" or "N days ago", counted in calendar
// days so that a daylight-saving change does not shift a day.
QString sessionListHeaderTitle(const QDate& day, const QDate& today);

} // namespace tandry
