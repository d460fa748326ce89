/*
 * Turns the store's grouped session list into the flat rows a view draws, and works out the texts
 * shown beside them. buildSessionRows walks the store's items in order, hands the active block to
 * appendActive, which groups it by path and machine, and then rounds the finished cards in a
 * second pass. The functions keep no state of their own and read the store through const
 * references, so the same store and options give the same rows. Times and task badges are computed
 * separately from the rows, on demand.
 */
#include "frame/session_rows.h"

#include "store/session_helpers.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace tandry::frame {

namespace {

// Borrows its sessions from the store, so the pointers are good only while the store's session map
// is left unmodified.
struct MachineGroup {
    QString name;
    std::vector<const Session*> sessions;
};

struct Project {
    QString path;
    QString displayPath;
    std::vector<std::pair<QString, MachineGroup>> machines; // in the order first seen
    // Finds the group for a key or appends an empty one. The reference points into the vector, so
    // a later call that adds a group can invalidate it. The caller must add a session at once,
    // because the head session lookup calls front() on the group.
    MachineGroup& group(const QString& key) {
        for (auto& [k, g] : machines) {
            if (k == key)
                return g;
        }
        machines.emplace_back(key, MachineGroup{});
        return machines.back().second;
    }
};

// An inactive machine counts as absent, so its group is named by its key and not by its metadata.
const QJsonObject* activeMachine(const StoreState& state, const QString& key) {
    const auto found = state.machines.constFind(key);
    if (found == state.machines.constEnd() || !found->value("active").toBool())
        return nullptr;
    return &*found;
}

// The user's collation (the default locale), case-insensitive as people sort names.
QCollator collator() {
    QCollator c{QLocale()};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    // Digit runs compare as numbers, so "app2" sorts before "app10".
    c.setNumericMode(true);
    return c;
}

void appendActive(std::vector<SessionRow>& rows, const StoreState& state, const QStringList& ids,
                  const SessionRowOptions& options) {
    std::vector<Project> projects;
    for (const QString& id : ids) {
        const auto found = state.sessions.constFind(id);
        if (found == state.sessions.constEnd())
            continue;
        const Session& session = *found;
        const QString path = session.metadataText(QStringLiteral("path"));
        auto project =
            std::find_if(projects.begin(), projects.end(), [&](const Project& p) { return p.path == path; });
        // The first session seen for a path creates the project, and its home directory decides
        // the display path. Sessions without a path share one project whose display path is empty.
        if (project == projects.end()) {
            projects.push_back(
                Project{path,
                        path.isEmpty()
                            ? QString()
                            : formatPathRelativeToHome(path, session.metadataText(QStringLiteral("homeDir"))),
                        {}});
            // push_back may have reallocated the vector, so the iterator is taken afresh.
            project = projects.end() - 1;
        }
        const QString machineId = session.metadataText(QStringLiteral("machineId"));
        const QString key = machineId.isEmpty() ? QStringLiteral("unknown") : machineId;
        MachineGroup& group = project->group(key);
        // An empty group has just been created, so the name is set once, before its first session
        // is added.
        if (group.sessions.empty())
            group.name = machineGroupName(machineId.isEmpty() ? QString() : key,
                                          machineId.isEmpty() ? nullptr : activeMachine(state, key),
                                          options.unknownWord);
        group.sessions.push_back(&session);
    }
    for (Project& project : projects) {
        for (auto& [key, group] : project.machines) {
            // Newest first; sessions created at the same time keep the order of the ids.
            std::stable_sort(
                group.sessions.begin(), group.sessions.end(),
                [](const Session* a, const Session* b) { return a->createdAt() > b->createdAt(); });
        }
    }
    // The header's git counts come from the first session of the first machine group, as first seen.
    std::vector<QString> headSession;
    // Must follow the sort above, so that the front session is the newest of its group. Each
    // project got a group with a session when it was created, so neither front() meets an empty
    // vector.
    for (const Project& project : projects)
        headSession.push_back(project.machines.front().second.sessions.front()->id());
    // Indices are sorted instead of the projects, which keeps headSession aligned with them.
    std::vector<std::size_t> order(projects.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const QCollator byLocale = collator();
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return byLocale.compare(projects[a].displayPath, projects[b].displayPath) < 0;
    });

    for (const std::size_t index : order) {
        Project& project = projects[index];
        SessionRow header;
        header.kind = SessionRow::Kind::Project;
        header.key = QStringLiteral("project-") + project.path;
        header.title = project.displayPath;
        header.projectSessions << headSession[index];
        // With machines seen as zeta (z1, z2) then alpha (a1), the card lists a1, z1, z2, while
        // projectSessions holds z1, a1, z2: the head session leads and the rest follow in name
        // order.
        auto byName = project.machines;
        std::stable_sort(byName.begin(), byName.end(), [&](const auto& a, const auto& b) {
            return byLocale.compare(a.second.name, b.second.name) < 0;
        });
        // Index of the first row after the header, which is not pushed yet: with 4 rows present
        // the header becomes row 4 and the card starts at 5.
        const std::size_t cardStart = rows.size() + 1;
        for (const auto& [key, group] : byName) {
            for (const Session* session : group.sessions) {
                if (session->id() != headSession[index])
                    header.projectSessions << session->id();
            }
        }
        rows.push_back(header);
        for (const auto& [key, group] : byName) {
            bool first = true;
            for (const Session* session : group.sessions) {
                SessionRow row;
                row.kind = SessionRow::Kind::Active;
                row.key = QStringLiteral("session-") + session->id();
                row.sessionId = session->id();
                row.machineName = group.name;
                row.firstOfMachine = first;
                row.machinesInCard = int(byName.size());
                first = false;
                rows.push_back(row);
            }
        }
        // A card with a single session gets both flags on the same row.
        if (rows.size() > cardStart) {
            rows[cardStart].roundedTop = true;
            rows.back().roundedBottom = true;
        }
    }
}

} // namespace

QString machineGroupName(const QString& machineKey, const QJsonObject* machine, const QString& unknownWord) {
    if (machineKey.isEmpty())
        return QLatin1Char('<') + unknownWord + QLatin1Char('>');
    if (machine) {
        const QJsonObject metadata = machine->value("metadata").toObject();
        const QString displayName = metadata.value("displayName").toString();
        if (!displayName.isEmpty())
            return displayName;
        const QString host = metadata.value("host").toString();
        if (!host.isEmpty())
            return host;
    }
    return machineKey;
}

std::vector<SessionRow> buildSessionRows(const StoreState& state, const SessionRowOptions& options) {
    std::vector<SessionRow> rows;
    if (!state.isDataReady || !state.sessionListViewData)
        return rows;
    const QList<SessionListViewItem>& items = *state.sessionListViewData;
    // Counts the store's items, not the rows. A break leaves only the switch, so skipped sessions
    // still advance it and the header keys after them don't shift. It also keeps headers with
    // equal titles apart.
    qsizetype position = 0;
    for (const SessionListViewItem& item : items) {
        switch (item.type) {
        case SessionListViewItem::Type::ActiveSessions:
            appendActive(rows, state, item.sessions, options);
            break;
        case SessionListViewItem::Type::Header:
            if (!options.hideInactiveSessions) {
                SessionRow row;
                row.kind = SessionRow::Kind::DayHeader;
                row.key =
                    QStringLiteral("header-") + item.title + QLatin1Char('-') + QString::number(position);
                row.title = item.title;
                rows.push_back(row);
            }
            break;
        case SessionListViewItem::Type::Session: {
            const auto found = state.sessions.constFind(item.sessionId);
            if (found == state.sessions.constEnd())
                break;
            // A session listed here that is still active stays visible, though its row kind is
            // Finished.
            if (options.hideInactiveSessions && !found->active())
                break;
            SessionRow row;
            row.kind = SessionRow::Kind::Finished;
            // Same key form as an active row, so a session keeps its key when it moves between the
            // two blocks.
            row.key = QStringLiteral("session-") + item.sessionId;
            row.sessionId = item.sessionId;
            rows.push_back(row);
            break;
        }
        }
        ++position;
    }
    // Consecutive finished sessions form a card between headers.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Needs the finished vector because the bottom flag depends on the next row. For header,
        // s1, s2, header, s3: s1 gets the top, s2 the bottom and s3 both. Active rows keep the
        // flags set earlier.
        if (rows[i].kind != SessionRow::Kind::Finished)
            continue;
        const bool afterHeader = i == 0 || rows[i - 1].kind != SessionRow::Kind::Finished;
        const bool beforeBreak = i + 1 == rows.size() || rows[i + 1].kind != SessionRow::Kind::Finished;
        rows[i].roundedTop = afterHeader;
        rows[i].roundedBottom = beforeBreak;
    }
    return rows;
}

double projectLatestTime(const StoreState& state, const QStringList& sessionIds) {
    double latest = 0;
    for (const QString& id : sessionIds) {
        double time = 0;
        const auto messages = state.sessionMessages.constFind(id);
        if (messages != state.sessionMessages.constEnd() && !messages->messages.isEmpty()) {
            // Only the first message is read, so this relies on the messages being ordered newest
            // first. Loaded messages win over lastMessageAt even if that is later.
            time = messages->messages.at(0)->createdAt;
        } else if (const auto session = state.sessions.constFind(id); session != state.sessions.constEnd()) {
            time = session->lastMessageAt ? *session->lastMessageAt : session->createdAt();
        }
        latest = std::max(latest, time);
    }
    // Stays 0 when no session is found, which formatRelativeListTime turns into an empty label.
    return latest;
}

QString formatRelativeListTime(double time, qint64 now, const QTimeZone& zone, const QString& yesterday) {
    if (time <= 0)
        return {};
    // Both times are converted to the same zone, so the day checks compare calendar dates: at
    // 00:30, a time 40 minutes earlier is already yesterday.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(time), zone);
    const QDateTime current = QDateTime::fromMSecsSinceEpoch(now, zone);
    const QLocale locale;
    if (at.date() == current.date()) {
        // The locale's short time without seconds: numeric hour, two-digit minute.
        QString format = locale.timeFormat(QLocale::ShortFormat);
        // Drops the seconds with their separator, so "HH:mm:ss" becomes "HH:mm".
        format.remove(QRegularExpression(QStringLiteral("[:.]ss")));
        return locale.toString(at.time(), format);
    }
    if (at.date() == current.date().addDays(-1))
        return yesterday;
    // A rolling 168 hours: on Wednesday at 10:00, last Wednesday 11:00 still shows its weekday,
    // but 10:00 shows the date. Times on a future day also fall through to the date.
    if (time <= double(now) && double(now) - time < 7.0 * 24 * 3600 * 1000)
        return locale.dayName(at.date().dayOfWeek(), QLocale::LongFormat);
    return at.date().toString(QStringLiteral("MM-dd-yyyy"));
}

QString taskBadge(const Session& session) {
    if (!session.todos || session.todos->isEmpty())
        return {};
    int done = 0;
    // Entries with another status, or that aren't objects, count as not completed but still add to
    // the total.
    for (const QJsonValue& todo : *session.todos) {
        if (todo.toObject().value("status").toString() == QLatin1String("completed"))
            ++done;
    }
    if (done == session.todos->size())
        return {};
    return QString::number(done) + QLatin1Char('/') + QString::number(session.todos->size());
}

} // namespace tandry::frame
