/*
 * Checks the text and lookup helpers that turn session data into what a user reads: paths,
 * versions, last-seen times, status lines, names and list headers, plus how a project manager
 * groups sessions. Most checks are table-driven: a slot ending in _data fills rows, and Qt Test
 * runs the slot of the same name once per row, fetching columns by name. Sessions are built in
 * memory, and the current time is passed in as a value or a fake clock, so results do not depend
 * on when the tests run. Plain expected texts are English, so those checks need English as the
 * interface language; one test switches to another language and takes its expected texts from the
 * translation table instead.
 */
#include "store/project_manager.h"
#include "store/session_helpers.h"
#include "support/interface_language.h"

#include <QTest>

using namespace tandry;

namespace {

// Builds a session from JSON parts. The id is inserted last, so it replaces any id already in the
// record. Empty metadata is not assigned, which leaves the field in its default state and lets a
// test cover a session that has none.
Session makeSession(const QString& id, QJsonObject metadata = {}, QJsonObject record = {}) {
    Session session;
    record.insert("id", id);
    session.record = record;
    if (!metadata.isEmpty())
        session.metadata = metadata;
    return session;
}

// Turns an ISO time into milliseconds since the epoch. The text must end in Z: without it Qt reads
// the time as local, and the result would shift with the machine's time zone.
qint64 at(const char* isoUtc) {
    return QDateTime::fromString(isoUtc, Qt::ISODate).toMSecsSinceEpoch();
}

} // namespace

// Qt Test finds the private slots through the meta-object, so a new test must be a private slot
// here to be run. The slots share no fields; each builds the sessions it needs, so one can be
// changed without affecting another.
class TestSessionHelpers : public QObject {
    Q_OBJECT
private slots:
    void resolvePath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("expected");
        // The root matches without regard to letter case, but the remainder keeps the case of the
        // input path, and the slash after the root is dropped.
        QTest::newRow("inside, other case") << "/Users/A/Repo/src/x.ts"
                                            << "/users/a/repo"
                                            << "src/x.ts";
        QTest::newRow("the root itself") << "/Users/A/Repo"
                                         << "/users/a/repo"
                                         << "<root>";
        QTest::newRow("root with trailing slash") << "/users/a/repo/"
                                                  << "/users/a/repo"
                                                  << "<root>";
        // A bare prefix test would accept this row, since "/Users/A/Repository" begins with
        // "/users/a/repo" when case is ignored. The match has to end at a folder boundary, so the
        // path comes back whole.
        QTest::newRow("longer sibling folder") << "/Users/A/Repository"
                                               << "/users/a/repo"
                                               << "/Users/A/Repository";
        QTest::newRow("outside") << "/etc/hosts"
                                 << "/users/a/repo"
                                 << "/etc/hosts";
        // An empty root must not count as a prefix of every path; the path is returned unchanged.
        QTest::newRow("no session folder") << "/etc/hosts"
                                           << ""
                                           << "/etc/hosts";
    }
    void resolvePath() {
        QFETCH(QString, path);
        QFETCH(QString, root);
        QFETCH(QString, expected);
        // The tandry:: prefix is needed because this slot has the same name as the function under
        // test and hides it inside the class. The same holds for the other qualified calls below.
        QCOMPARE(tandry::resolvePath(path, QJsonObject{{"path", root}}), expected);
        // Without metadata there is no root to cut off, so every row's path must come back as it
        // went in.
        QCOMPARE(tandry::resolvePath(path), path);
    }

    void resolveAbsolutePath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expected");
        // The home's trailing backslash must not be doubled, and the separator follows the home's
        // style: "~/code" becomes "C:\Users\me\code", with no forward slash left.
        QTest::newRow("windows home") << "~/code"
                                      << "C:\\Users\\me\\"
                                      << "C:\\Users\\me\\code";
        QTest::newRow("unix home with slash") << "~/code"
                                              << "/home/me/"
                                              << "/home/me/code";
        QTest::newRow("tilde alone") << "~"
                                     << "/home/me/"
                                     << "/home/me";
        // Only a tilde alone or one followed by a separator stands for the home. "~bob" names
        // another user's folder and stays as written.
        QTest::newRow("other user") << "~bob/x"
                                    << "/home/me"
                                    << "~bob/x";
        QTest::newRow("absolute") << "/srv"
                                  << "/home/me"
                                  << "/srv";
        // With no home known the tilde is kept, rather than producing "/code", which would point
        // at the file system root.
        QTest::newRow("no home") << "~/code"
                                 << ""
                                 << "~/code";
    }
    void resolveAbsolutePath() {
        QFETCH(QString, path);
        QFETCH(QString, home);
        QFETCH(QString, expected);
        QCOMPARE(tandry::resolveAbsolutePath(path, home), expected);
    }

    void compareVersions_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("aSupported");
        // The part after the hyphen is ignored, so a beta of 0.10.0 ranks equal to 0.10.0 and
        // counts as supported.
        QTest::newRow("pre-release cut") << "0.10.0-beta"
                                         << "0.10.0" << 0 << true;
        QTest::newRow("older") << "0.9.9"
                               << "0.10.0" << -1 << false;
        QTest::newRow("shorter padded") << "0.10"
                                        << "0.10.0" << 0 << true;
        // Parts are compared as numbers: 11 is greater than 9, so the order is 1. Compared as
        // text, "11" would sort before "9" and give -1.
        QTest::newRow("numeric not text order") << "0.11.0"
                                                << "0.9.0" << 1 << true;
        // An empty version is lower than 0.10.0 and unsupported, so a missing version is treated
        // as too old.
        QTest::newRow("empty") << ""
                               << "0.10.0" << -1 << false;
    }
    void compareVersions() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QFETCH(bool, aSupported);
        // The result must be exactly -1, 0 or 1, not just the right sign, and swapping the
        // arguments must negate it.
        QCOMPARE(tandry::compareVersions(a, b), order);
        QCOMPARE(tandry::compareVersions(b, a), -order);
        // Only the first version is passed, so the minimum lies inside the function. The rows
        // place it above 0.9.9 and no higher than 0.10.0.
        QCOMPARE(isVersionSupported(a), aSupported);
    }

    void formatLastSeen_data() {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("seconds") << qint64(59'000) << "just now";
        // Units are rounded down: 90 seconds is one and a half minutes and shows as 1, with the
        // singular form. The hour and day rows check the same switch between singular and plural.
        QTest::newRow("90 seconds") << qint64(90'000) << "1 minute ago";
        QTest::newRow("minutes") << qint64(5 * 60'000) << "5 minutes ago";
        QTest::newRow("one hour") << qint64(3'600'000) << "1 hour ago";
        QTest::newRow("hours") << qint64(23 * 3'600'000) << "23 hours ago";
        QTest::newRow("one day") << qint64(86'400'000) << "1 day ago";
        QTest::newRow("six days") << qint64(6 * 86'400'000) << "6 days ago";
        // The LL suffix matters: 30 * 86'400'000 is 2,592,000,000, beyond a 32-bit int. Thirty
        // days before 15 June 2026 is 16 May, shown without a year; the next row goes back 400
        // days to 11 May 2025, where the year is added.
        QTest::newRow("same year") << qint64(30LL * 86'400'000) << "May 16";
        QTest::newRow("other year") << qint64(400LL * 86'400'000) << "May 11, 2025";
    }
    void formatLastSeen() {
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, expected);
        const qint64 now = at("2026-06-15T12:00:00Z");
        // UTC is passed so that the dates in the last two rows do not depend on the machine's time
        // zone.
        QCOMPARE(tandry::formatLastSeen(double(now - elapsedMs), now, false, QTimeZone::utc()), expected);
        // The active flag overrides the elapsed time, so every row, even the one 400 days old,
        // gives the same text.
        QCOMPARE(tandry::formatLastSeen(double(now - elapsedMs), now, true), QString("Active now"));
    }

    void sessionStatus_data() {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("thinking");
        QTest::addColumn<bool>("channel");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("color");
        QTest::addColumn<bool>("pulsing");
        // Pending and thinking are set too, to show that being offline outranks both.
        QTest::newRow("offline") << false << true << true << true << "disconnected"
                                 << "last seen 1 minute ago"
                                 << "#999" << false;
        // A waiting permission request outranks thinking, because both are set here and the
        // request is the one shown.
        QTest::newRow("permission") << true << true << true << true << "permission_required"
                                    << "permission required"
                                    << "#FF9500" << true;
        QTest::newRow("thinking") << true << false << true << true << "thinking"
                                  << "brewing…"
                                  << "#007AFF" << true;
        QTest::newRow("waiting") << true << false << false << true << "waiting"
                                 << "online"
                                 << "#34C759" << false;
        // While the realtime channel is down nothing says the agent is still there.
        QTest::newRow("waiting, channel down") << true << false << false << false << "disconnected"
                                               << "disconnected"
                                               << "#999" << false;
        QTest::newRow("thinking, channel down") << true << true << true << false << "disconnected"
                                                << "disconnected"
                                                << "#999" << false;
        // An inactive session keeps its last-seen time even with the channel down; the plain
        // "disconnected" text is for sessions still marked active, as in the two rows above.
        QTest::newRow("offline, channel down") << false << false << false << false << "disconnected"
                                               << "last seen 1 minute ago"
                                               << "#999" << false;
    }
    void sessionStatus() {
        QFETCH(bool, active);
        QFETCH(bool, pending);
        QFETCH(bool, thinking);
        QFETCH(bool, channel);
        QFETCH(QString, state);
        QFETCH(QString, text);
        QFETCH(QString, color);
        QFETCH(bool, pulsing);
        const qint64 now = 1'000'000'000;
        // The last activity is 90 seconds before now, which rounds down to the "1 minute ago"
        // expected by the offline rows.
        Session session = makeSession("s", {}, {{"active", active}, {"activeAt", double(now - 90'000)}});
        // One entry under "requests" is enough to mark the session as waiting for permission;
        // otherwise the agent state stays at its default.
        if (pending)
            session.agentState = {{"requests", QJsonObject{{"r", QJsonObject{{"tool", "Bash"}}}}}};
        session.thinking = thinking;
        // The zone is given only to reach the channel argument after it. It cannot affect the
        // result, since the rows show minutes and no dates. The verb "Brewing" appears as
        // "brewing…" in the thinking row.
        const SessionStatus status =
            tandry::sessionStatus(session, "Brewing", now, QTimeZone::systemTimeZone(), channel);
        QCOMPARE(status.state, state);
        QCOMPARE(status.statusText, text);
        QCOMPARE(status.statusDotColor, color);
        QCOMPARE(status.isPulsing, pulsing);
        QCOMPARE(status.isConnected, active && channel);
        // The status is hidden in just one state, "waiting", where the agent is online and has
        // nothing to report.
        QCOMPARE(status.shouldShowStatus, state != "waiting");
        // Leaving out the zone and channel must mean the channel is up, so the short call is
        // compared only in rows where it is.
        if (channel)
            QCOMPARE(tandry::sessionStatus(session, "Brewing", now), status);
    }

    void thinkingVerbIsRedrawnOnlyWhenTheStateChanges() {
        QCOMPARE(thinkingVerbs().first(), QString("Accomplishing"));
        QCOMPARE(thinkingVerbs().last(), QString("Wrangling"));
        int draws = 0;
        ThinkingVerbPicker picker([&draws](int bound) { return (draws++ * 7) % bound; });
        Session session = makeSession("s", {}, {{"active", true}});
        session.thinking = true;
        const QString first = picker.verbFor(session);
        // Asking again in the same state must return the same verb without a draw, otherwise the
        // text would change on each repaint.
        QCOMPARE(picker.verbFor(session), first);
        QCOMPARE(draws, 1);
        // Leaving the thinking state is also a change, so the next call draws again.
        session.thinking = false;
        picker.verbFor(session);
        QCOMPARE(draws, 2);
    }

    void sessionTexts() {
        const Session summary =
            makeSession("s1", {{"path", "/home/me/app/"}, {"summary", QJsonObject{{"text", "Fix bug"}}}});
        // The summary text wins over the folder name, which would have given "app".
        QCOMPARE(getSessionName(summary), QString("Fix bug"));
        const Session folder =
            makeSession("s2", {{"path", "/home/me/app/"}, {"homeDir", "/home/me/"}, {"machineId", "m"}},
                        {{"shared", QJsonObject{{"ownerName", "Ana"}}}});
        // With no summary, the name is the last folder of the path, and the trailing slash must
        // not make it empty.
        QCOMPARE(getSessionName(folder), QString("app"));
        // The owner comes first, then the path with its home shortened. The path's own trailing
        // slash is kept here, unlike in the name.
        QCOMPARE(getSessionSubtitle(folder), QString("Shared by Ana · ~/app/"));
        // The avatar id joins machine and path, so sessions in the same folder on one machine get
        // the same id. Without metadata it falls back to the session id, as "s3" shows below.
        QCOMPARE(getSessionAvatarId(folder), QString("m:/home/me/app/"));
        QCOMPARE(getSessionName(makeSession("s3")), QString("unknown"));
        QCOMPARE(getSessionAvatarId(makeSession("s3")), QString("s3"));
        QCOMPARE(formatPathRelativeToHome("/home/me", "/home/me/"), QString("~"));
        QCOMPARE(formatPathRelativeToHome("/home/me/src", "/home/me"), QString("~/src"));
        // "/home/metoo" begins with "/home/me" but is a different folder, so it is not shortened,
        // whether or not the home is written with a slash.
        QCOMPARE(formatPathRelativeToHome("/home/metoo", "/home/me"), QString("/home/metoo"));
        QCOMPARE(formatPathRelativeToHome("/home/metoo", "/home/me/"), QString("/home/metoo"));
        // Backslashes are turned into forward slashes once the path is shortened.
        QCOMPARE(formatPathRelativeToHome("C:\\Users\\me\\code", "C:\\Users\\me\\"), QString("~/code"));
        QCOMPARE(formatPathRelativeToHome("/srv/app", "/home/me"), QString("/srv/app"));
        QCOMPARE(formatOSPlatform("Darwin"), QString("macOS"));
        // A platform missing from the known names is shown as given; provider names below follow
        // the same rule.
        QCOMPARE(formatOSPlatform("plan9"), QString("plan9"));
        QCOMPARE(getAgentProviderName(), QString("Claude"));
        QCOMPARE(getAgentProviderName("openai"), QString("Codex"));
        QCOMPARE(getAgentProviderName("ccr"), QString("GLM"));
        QCOMPARE(getAgentProviderName("other"), QString("other"));
    }

    // Folders shown under the machine's home: the home itself is "~" whichever way either is written; a
    // folder that only starts with the home's name, or no folder at all, is shown as it is.
    void pathsUnderHome_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("shown");
        QTest::newRow("inside") << "/home/me/projects/api"
                                << "/home/me"
                                << "~/projects/api";
        QTest::newRow("the home") << "/home/me"
                                  << "/home/me"
                                  << "~";
        QTest::newRow("the home with a slash") << "/home/me/"
                                               << "/home/me"
                                               << "~";
        QTest::newRow("the home with slashes, home with one") << "/home/me//"
                                                              << "/home/me/"
                                                              << "~";
        QTest::newRow("a sibling sharing the name") << "/home/me-old/x"
                                                    << "/home/me"
                                                    << "/home/me-old/x";
        QTest::newRow("no home") << "/home/me/x"
                                 << ""
                                 << "/home/me/x";
        QTest::newRow("no folder") << ""
                                   << "/home/me"
                                   << "";
        // Without its trailing slash the home "/" becomes an empty string, just like a missing
        // folder. The two must stay apart: an empty path stays empty, while "/" itself is shown as
        // "~".
        QTest::newRow("no folder, home at the root") << ""
                                                     << "/"
                                                     << "";
        QTest::newRow("the root as home") << "/"
                                          << "/"
                                          << "~";
        // With the root as home the separator must survive, giving "~/srv/app" and not "~srv/app".
        QTest::newRow("under the root as home") << "/srv/app"
                                                << "/"
                                                << "~/srv/app";
        QTest::newRow("already short") << "~/x"
                                       << "/home/me"
                                       << "~/x";
    }
    void pathsUnderHome() {
        QFETCH(QString, path);
        QFETCH(QString, home);
        QFETCH(QString, shown);
        QCOMPARE(formatPathRelativeToHome(path, home), shown);
    }

    // Status texts, times and session names come from the interface language's table.
    void textsFollowTheInterfaceLanguage() {
        // Must be a named local: a temporary would be destroyed at the end of this statement,
        // before the texts below are looked up.
        const testing::InterfaceLanguage russian("ru");
        const qint64 now = at("2026-06-15T12:00:00Z");
        const auto seen = [now](qint64 elapsedMs) {
            return tandry::formatLastSeen(double(now - elapsedMs), now, false, QTimeZone::utc());
        };
        const QString fiveMinutes = t("time.minutesAgo", {{"count", 5}});
        // Guards the comparisons that follow. If the lookup gave the English text or the bare key,
        // both sides could still agree and prove nothing about translation.
        QVERIFY(fiveMinutes != "5 minutes ago" && !fiveMinutes.startsWith("time."));
        QCOMPARE(seen(5 * 60'000), fiveMinutes);
        QCOMPARE(seen(30'000), t("time.justNow"));
        QCOMPARE(seen(2 * 3'600'000), t("time.hoursAgo", {{"count", 2}}));
        QCOMPARE(seen(3 * 86'400'000), t("sessionHistory.daysAgo", {{"count", 3}}));
        // A timestamp of 0 is harmless here because the active flag is checked before the time is
        // used.
        QCOMPARE(tandry::formatLastSeen(0, now, true), t("status.activeNow"));
        QVERIFY(seen(30LL * 86'400'000) != "May 16"); // month names follow the language too

        Session session = makeSession("s", {}, {{"active", false}, {"activeAt", double(now - 90'000)}});
        // The time phrase is translated first and then placed inside the last-seen sentence, so
        // two table entries make up one text.
        QCOMPARE(tandry::sessionStatus(session, "Brewing", now).statusText,
                 t("status.lastSeen", {{"time", t("time.minutesAgo", {{"count", 1}})}}));
        // The same session is changed step by step: becoming active gives the online text, and
        // adding a request then replaces it with the permission text.
        session.record.insert("active", true);
        QCOMPARE(tandry::sessionStatus(session, "Brewing", now).statusText, t("status.online"));
        session.agentState = {{"requests", QJsonObject{{"r", QJsonObject{{"tool", "Bash"}}}}}};
        QCOMPARE(tandry::sessionStatus(session, "Brewing", now).statusText, t("status.permissionRequired"));

        QCOMPARE(getSessionName(makeSession("s3")), t("status.unknown"));
        const Session shared = makeSession("s4", {{"path", "/home/me/app"}, {"homeDir", "/home/me"}},
                                           {{"shared", QJsonObject{{"ownerName", "Ana"}}}});
        QCOMPARE(getSessionSubtitle(shared), t("sessionShare.sharedByNamed", {{"name", "Ana"}}) + " · ~/app");
        // Shared, but with no owner name: the subtitle must use the wording without a name, and
        // with no path it ends in the text for unknown.
        const Session anonymous = makeSession("s5", {}, {{"shared", QJsonObject{}}});
        QCOMPARE(getSessionSubtitle(anonymous), t("sessionShare.sharedBy") + " · " + t("status.unknown"));
        QVERIFY(!getSessionSubtitle(anonymous).contains("status.") &&
                !getSessionSubtitle(anonymous).contains("Shared"));
    }

    void headersCountCalendarDays_data() {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("updated"); // local time
        QTest::addColumn<QString>("now");     // local time
        QTest::addColumn<QString>("expected");
        QTest::newRow("just after midnight") << "Europe/Berlin"
                                             << "2026-05-10T00:01:00"
                                             << "2026-05-10T00:02:00"
                                             << "Today";
        QTest::newRow("just before midnight") << "Europe/Berlin"
                                              << "2026-05-09T23:59:00"
                                              << "2026-05-10T00:02:00"
                                              << "Yesterday";
        // Only about eight and a half hours pass, as the clock skips one during the night, yet the
        // date has changed, so the header says "Yesterday".
        QTest::newRow("over the spring change") << "Europe/Berlin"
                                                << "2026-03-28T23:30:00"
                                                << "2026-03-29T09:00:00"
                                                << "Yesterday";
        // About 37.5 hours pass, including the repeated hour. Dividing by 24 would give one day,
        // but 24 to 26 October is two calendar days.
        QTest::newRow("over the autumn change") << "Europe/Berlin"
                                                << "2026-10-24T12:00:00"
                                                << "2026-10-26T00:30:00"
                                                << "2 days ago";
        // The update is dated one day after today, a difference of -1. It is shown as "Today" and
        // not as a negative count.
        QTest::newRow("server clock ahead over midnight") << "Europe/Berlin"
                                                          << "2026-05-11T00:00:05"
                                                          << "2026-05-10T23:59:58"
                                                          << "Today";
        // The clock change on 8 March makes this span 167 hours, one short of seven full days.
        // Counting dates still gives 7.
        QTest::newRow("week") << "America/New_York"
                              << "2026-03-02T10:00:00"
                              << "2026-03-09T10:00:00"
                              << "7 days ago";
    }
    void headersCountCalendarDays() {
        QFETCH(QString, zone);
        QFETCH(QString, updated);
        QFETCH(QString, now);
        QFETCH(QString, expected);
        const QTimeZone tz(zone.toUtf8());
        QVERIFY(tz.isValid());
        // The text is already local time, so its date is taken without any conversion. The title
        // depends on the two dates alone.
        const QDate day = QDateTime::fromString(updated, Qt::ISODate).date();
        const QDate today = QDateTime::fromString(now, Qt::ISODate).date();
        QCOMPARE(sessionListHeaderTitle(day, today), expected);
    }

    void projectsFollowTheirSessions() {
        qint64 clock = 100;
        // Each reading of the clock moves it on by one, so projects created later get later times
        // and their order is predictable. The clock is declared before the manager, so it outlives
        // the reference held in the lambda.
        ProjectManager manager([&clock] { return clock++; });
        const QJsonObject repo{{"machineId", "m"}, {"path", "/repo"}};
        const Session a = makeSession("a", repo);
        const Session b = makeSession("b", repo);
        // Sessions a and b share a machine and a path, so they form one project. Session c has no
        // machineId and gets none.
        manager.updateSessions({a, b, makeSession("c", {{"path", "/x"}})}, {});
        QCOMPARE(manager.getProjects().size(), size_t(1));
        // The id is copied into a string, so it can still be used after the project itself is
        // removed below.
        const QString id = manager.getProjectForSession("a")->id;
        QCOMPARE(manager.getProjectSessions(id), (QStringList{"a", "b"}));
        QVERIFY(!manager.getProjectForSession("c"));
        QCOMPARE(manager.getSessionProjectGitStatus("c"), QJsonValue(QJsonValue::Null));
        // The git status is stored for the project, not the session: written through b, it is read
        // back through a.
        manager.updateSessionProjectGitStatus("b", QJsonObject{{"branch", "main"}});
        QCOMPARE(manager.getSessionProjectGitStatus("a"), QJsonValue(QJsonObject{{"branch", "main"}}));

        // Adding a session with a known id replaces it. Its new path moves b into a project of its
        // own, while the first project stays because a is still in it.
        manager.addSession(makeSession("b", {{"machineId", "m"}, {"path", "/other"}}));
        QCOMPARE(manager.getProjects().size(), size_t(2));
        QCOMPARE(manager.getProjects().front().sessionIds, QStringList{"b"}); // newest first
        // Projects live only as long as they have sessions, so an empty list removes them all and
        // the saved id finds nothing.
        manager.updateSessions({}, {});
        QVERIFY(manager.getProjects().empty());
        QVERIFY(!manager.getProject(id));
    }
};

// Runs without a GUI application, so no display is needed. The generated moc file is included
// after the class because Q_OBJECT is used in a source file, not a header; without it the
// meta-object code would be missing at link time.
QTEST_GUILESS_MAIN(TestSessionHelpers)
#include "test_session_helpers.moc"
