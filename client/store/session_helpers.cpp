/*
 * Turns session records into the short texts and states a screen shows: a name, a subtitle, a
 * status with its colours, "last seen" times and shortened paths, plus small checks on agent
 * versions and providers. Apart from ThinkingVerbPicker, which remembers one verb per session id,
 * the functions keep no state between calls, and the caller passes in the current time or day. A
 * caller draws a verb with verbFor and hands it to sessionStatus, which uses it when the session
 * turns out to be thinking, and gets its text for inactive sessions from formatLastSeen. Absent
 * metadata or unknown values lead to a fallback text or the input itself, not an error.
 */
#include "store/session_helpers.h"

#include "text/translations.h"

#include <QDateTime>
#include <QLocale>
#include <QRandomGenerator>

#include <cmath>
#include <limits>

namespace tandry {

// Prefers the summary text, then the last folder of the path. Empty parts are skipped, so
// "/home/me/app/" gives "app". Metadata without a usable path gives an empty string, while a
// session with no metadata at all gives the "unknown" text.
QString getSessionName(const Session& session) {
    if (!session.metadata)
        return t(QStringLiteral("status.unknown"));
    const QJsonValue summary = session.metadata->value("summary");
    if (summary.isObject() && summary.toObject().value("text").isString())
        return summary.toObject().value("text").toString();
    const QStringList segments = session.metadataText("path").split('/', Qt::SkipEmptyParts);
    return segments.isEmpty() ? QString() : segments.last();
}

// Sessions in the same folder on the same machine share one avatar id. Both values are needed for
// that; if either is missing, the session's own id stands in, so unrelated sessions don't collapse
// into one avatar.
QString getSessionAvatarId(const Session& session) {
    const QString machineId = session.metadataText("machineId");
    const QString path = session.metadataText("path");
    if (!machineId.isEmpty() && !path.isEmpty())
        return machineId + ':' + path;
    return session.id();
}

QString getSessionSubtitle(const Session& session) {
    QString subtitle = session.metadata ? formatPathRelativeToHome(session.metadataText("path"),
                                                                   session.metadataText("homeDir"))
                                        : t(QStringLiteral("status.unknown"));
    const QJsonValue shared = session.record.value("shared");
    // A session that isn't shared has no object here and keeps the bare path. Otherwise the prefix
    // names the owner when a name came along and falls back to a nameless wording when it didn't.
    if (shared.isObject()) {
        const QString owner = shared.toObject().value("ownerName").toString();
        const QString prefix = owner.isEmpty()
                                   ? t(QStringLiteral("sessionShare.sharedBy"))
                                   : t(QStringLiteral("sessionShare.sharedByNamed"), {{"name", owner}});
        subtitle = prefix + QStringLiteral(" · ") + subtitle;
    }
    return subtitle;
}

const QStringList& thinkingVerbs() {
    // Built once, on the first call, so the returned reference stays valid and later calls cost
    // nothing.
    static const QStringList verbs = {
        "Accomplishing", "Actioning",        "Actualizing",    "Baking",        "Booping",
        "Brewing",       "Calculating",      "Cerebrating",    "Channelling",   "Churning",
        "Clauding",      "Coalescing",       "Cogitating",     "Computing",     "Combobulating",
        "Concocting",    "Conjuring",        "Considering",    "Contemplating", "Cooking",
        "Crafting",      "Creating",         "Crunching",      "Deciphering",   "Deliberating",
        "Determining",   "Discombobulating", "Divining",       "Doing",         "Effecting",
        "Elucidating",   "Enchanting",       "Envisioning",    "Finagling",     "Flibbertigibbeting",
        "Forging",       "Forming",          "Frolicking",     "Generating",    "Germinating",
        "Hatching",      "Herding",          "Honking",        "Ideating",      "Imagining",
        "Incubating",    "Inferring",        "Manifesting",    "Marinating",    "Meandering",
        "Moseying",      "Mulling",          "Mustering",      "Musing",        "Noodling",
        "Percolating",   "Perusing",         "Philosophising", "Pontificating", "Pondering",
        "Processing",    "Puttering",        "Puzzling",       "Reticulating",  "Ruminating",
        "Scheming",      "Schlepping",       "Shimmying",      "Simmering",     "Smooshing",
        "Spelunking",    "Spinning",         "Stewing",        "Sussing",       "Synthesizing",
        "Thinking",      "Tinkering",        "Transmuting",    "Unfurling",     "Unravelling",
        "Vibing",        "Wandering",        "Whirring",       "Wibbling",      "Wizarding",
        "Working",       "Wrangling",
    };
    return verbs;
}

// A supplied function makes the draws predictable. It must return a value from 0 up to but not
// including the bound, as the default does, because verbFor uses the result directly as a list
// index.
ThinkingVerbPicker::ThinkingVerbPicker(std::function<int(int)> random)
    : random_(random ? std::move(random)
                     : [](int bound) { return int(QRandomGenerator::global()->bounded(bound)); }) {
}

QString ThinkingVerbPicker::verbFor(const Session& session) {
    const bool online = session.active();
    const bool pending = session.hasPendingRequests();
    const auto it = picks_.constFind(session.id());
    // All three flags must match the stored pick. This keeps the verb steady across repeated
    // redraws; a change in any flag draws again, which may by chance give the same verb.
    if (it != picks_.constEnd() && it->online == online && it->pending == pending &&
        it->thinking == session.thinking)
        return it->verb;
    const QString verb = thinkingVerbs().at(random_(int(thinkingVerbs().size())));
    picks_.insert(session.id(), Pick{online, pending, session.thinking, verb});
    return verb;
}

SessionStatus sessionStatus(const Session& session, const QString& thinkingVerb, qint64 now,
                            const QTimeZone& zone, bool channelConnected) {
    // An inactive session keeps its "last seen" text even with the channel down, since that
    // doesn't depend on live news. The four-argument call picks the other overload, so this
    // doesn't recurse.
    if (channelConnected || !session.active())
        return sessionStatus(session, thinkingVerb, now, zone);
    return {"disconnected", false, t(QStringLiteral("status.disconnected")), true, "#999", "#999", false};
}

SessionStatus sessionStatus(const Session& session, const QString& thinkingVerb, qint64 now,
                            const QTimeZone& zone) {
    // The order of the checks sets the priority: inactive, then waiting for permission, then
    // thinking, then idle. A session that is both thinking and has pending requests therefore
    // shows the permission status, because it needs the user.
    if (!session.active()) {
        const QString lastSeen = formatLastSeen(session.activeAt(), now, false, zone);
        return {"disconnected", false,  t(QStringLiteral("status.lastSeen"), {{"time", lastSeen}}),
                true,           "#999", "#999",
                false};
    }
    if (session.hasPendingRequests())
        return {"permission_required",
                true,
                t(QStringLiteral("status.permissionRequired")),
                true,
                "#FF9500",
                "#FF9500",
                true};
    if (session.thinking)
        return {"thinking", true, thinkingVerb.toLower() + QStringLiteral("…"), true, "#007AFF",
                "#007AFF",  true};
    return {"waiting", true, t(QStringLiteral("status.online")), false, "#34C759", "#34C759", false};
}

QString formatLastSeen(double time, qint64 now, bool isActive, const QTimeZone& zone) {
    if (isActive)
        return t(QStringLiteral("status.activeNow"));
    // Both times are in milliseconds and the result is in seconds. A time slightly ahead of now
    // gives a negative value, which falls under "just now".
    const double elapsed = (double(now) - time) / 1000.0;
    const auto counted = [](const char* key, double count) {
        // The cast drops the fraction, so 5400 seconds is 1.5 hours and shows as 1 hour.
        return t(QLatin1String(key), {{"count", qint64(count)}});
    };
    if (elapsed < 60)
        return t(QStringLiteral("time.justNow"));
    if (elapsed < 3600)
        return counted("time.minutesAgo", elapsed / 60);
    if (elapsed < 86400)
        return counted("time.hoursAgo", elapsed / 3600);
    if (elapsed < 7 * 86400)
        return counted("sessionHistory.daysAgo", elapsed / 86400);
    // From seven days on a date is shown. Both dates are taken in the same zone, so the year is
    // left out exactly when the two fall in the same calendar year there.
    const QDate date = QDateTime::fromMSecsSinceEpoch(qint64(time), zone).date();
    const QDate today = QDateTime::fromMSecsSinceEpoch(now, zone).date();
    // Month names in the interface language; the order of the parts stays the same in every language.
    const QLocale locale(getCurrentLanguage());
    return locale.toString(date, date.year() == today.year() ? QStringLiteral("MMM d")
                                                             : QStringLiteral("MMM d, yyyy"));
}

QString formatPathRelativeToHome(const QString& path, const QString& homeDir) {
    // No folder stays no folder, even under a home of "/" (which every path starts with once its "/" is
    // dropped).
    if (homeDir.isEmpty() || path.isEmpty())
        return path;
    QString home = homeDir;
    if (home.endsWith('/'))
        home.chop(1);
    if (!path.startsWith(home))
        return path;
    // With home "/home/me", the path "/home/me/app" leaves "/app" and becomes "~/app", while
    // "/home/metoo" leaves "too" and is returned whole at the end.
    const QString rest = path.mid(home.size());
    // The home folder itself, however many slashes end it.
    if (rest.isEmpty() || rest.count(u'/') == rest.size())
        return QStringLiteral("~");
    if (rest.startsWith('/'))
        return QStringLiteral("~") + rest;
    // Inside only when the home folder's own trailing separator (C:\Users\me\) divides the two; a sibling
    // that merely shares its name as a prefix (/home/metoo) lies outside.
    if (homeDir.endsWith('\\'))
        return QStringLiteral("~/") + rest;
    return path;
}

QString formatOSPlatform(const QString& platform) {
    if (platform.isEmpty())
        return {};
    static const QHash<QString, QString> names = {
        {"darwin", "macOS"},    {"win32", "Windows"},   {"linux", "Linux"},
        {"android", "Android"}, {"ios", "iOS"},         {"aix", "AIX"},
        {"freebsd", "FreeBSD"}, {"openbsd", "OpenBSD"}, {"sunos", "SunOS"},
    };
    // The lookup ignores case, but an unknown platform comes back in its original spelling.
    return names.value(platform.toLower(), platform);
}

QString resolvePath(const QString& path, const std::optional<QJsonObject>& metadata) {
    if (!metadata)
        return path;
    const QString root = metadata->value("path").toString();
    // Without a session folder every path would count as inside it.
    if (root.isEmpty() || !path.startsWith(root, Qt::CaseInsensitive))
        return path;
    // What follows the root must be empty or start with a slash. With root "/w/app",
    // "/w/app/src/a.c" becomes "src/a.c", but "/w/application" leaves "lication" and stays as it
    // is.
    const QString rest = path.mid(root.size());
    if (!rest.isEmpty() && !rest.startsWith('/'))
        return path;
    const QString relative = rest.startsWith('/') ? rest.mid(1) : rest;
    return relative.isEmpty() ? QStringLiteral("<root>") : relative;
}

QString resolveAbsolutePath(const QString& path, const QString& homeDir) {
    if (!path.startsWith('~') || homeDir.isEmpty())
        return path;
    QString home = homeDir;
    if (home.endsWith('/') || home.endsWith('\\'))
        home.chop(1);
    if (path == QLatin1String("~"))
        return home;
    // Forms such as "~bob/x" name something other than this home folder and are left alone.
    if (!path.startsWith(QLatin1String("~/")))
        return path;
    // The last separator in the home folder decides the style; with neither present, "/" is used.
    // Only the joint is affected: "~/a/b" under "C:\Users\me" gives "C:\Users\me\a/b".
    const QChar separator = homeDir.lastIndexOf('\\') > homeDir.lastIndexOf('/') ? QChar('\\') : QChar('/');
    return home + separator + path.mid(2);
}

namespace {
// A version part read as a number; text that is not one compares neither greater nor smaller.
double versionPart(const QString& part) {
    const QString trimmed = part.trimmed();
    if (trimmed.isEmpty())
        return 0;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // Comparisons with NaN are false, so compareVersions passes over such a part and lets the next
    // one decide.
    return ok ? value : std::numeric_limits<double>::quiet_NaN();
}
} // namespace

// Compares part by part as numbers, so "0.9.3" is below "0.10.0" because 9 < 10, which a text
// comparison would get wrong. Missing parts count as 0, making "1.2" equal to "1.2.0".
int compareVersions(const QString& a, const QString& b) {
    // Everything from the first "-" is dropped, so "0.10.0-beta.2" ranks equal to "0.10.0".
    const QStringList left = a.section('-', 0, 0).split('.');
    const QStringList right = b.section('-', 0, 0).split('.');
    const qsizetype length = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < length; ++i) {
        const double x = i < left.size() ? versionPart(left[i]) : 0;
        const double y = i < right.size() ? versionPart(right[i]) : 0;
        if (x > y)
            return 1;
        if (x < y)
            return -1;
    }
    return 0;
}

bool isVersionSupported(const QString& version, const QString& minimum) {
    return !version.isEmpty() && compareVersions(version, minimum) >= 0;
}

QString getAgentProviderName(const QString& flavor) {
    const QString name = flavor.isEmpty() ? QStringLiteral("claude") : flavor;
    static const QHash<QString, QString> names = {
        {"claude", "Claude"}, {"codex", "Codex"}, {"gpt", "Codex"}, {"openai", "Codex"},
        {"gemini", "Gemini"}, {"qwen", "Qwen"},   {"ccr", "GLM"},   {"pi", "Pi"}};
    // An unlisted flavor is shown as given. Unlike formatOSPlatform, this lookup is
    // case-sensitive.
    return names.value(name, name);
}

QString sessionListHeaderTitle(const QDate& day, const QDate& today) {
    const qint64 days = day.daysTo(today);
    // A day after today comes from a server clock slightly ahead of ours: it is still today's news.
    if (days <= 0)
        return QStringLiteral("Today");
    if (days == 1)
        return QStringLiteral("Yesterday");
    return QStringLiteral("%1 days ago").arg(days);
}

} // namespace tandry
