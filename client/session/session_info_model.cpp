/*
 * Builds the session info screen as plain maps of groups, rows and dialogs, and carries out what
 * the user picks there. Store signals, new inputs and the loading state of the actions lead to a
 * rebuild, which publishes rows, head and state together, and only when one of them differs. A
 * press is accepted only for a pressable row last published; it acts at once or offers a dialog,
 * whose buttons come back through the answer. Server calls are coroutines that hold a life token,
 * so that they stop when the model is destroyed while they wait.
 */
#include "session/session_info_model.h"

#include "connection/http.h"
#include "connection/life_guard.h"
#include "connection/tandry_error.h"
#include "encryption/encryption.h"
#include "session/session_info_texts.h"
#include "store/storage.h"
#include "sync/operations.h"
#include "sync/share_link.h"
#include "sync/sharing.h"
#include "sync/sync.h"
#include "text/translations.h"

#include <QDateTime>
#include <QJsonDocument>

namespace tandry {

namespace {

const QString kOnlineColour = QStringLiteral("#34C759");
const QString kGreyColour = QStringLiteral("#8E8E93");
const QString kWarningColour = QStringLiteral("#FF9500");

QString tr_(const char* key) {
    return t(QString::fromUtf8(key));
}

// Each row has the same set of keys, with neutral values for those a caller does not set. Callers
// overwrite detail, iconColor, loading or destructive afterwards.
QVariantMap row(const QString& key, const QString& title, const QString& subtitle, const QString& icon,
                bool pressable = false) {
    return QVariantMap{
        {"key", key},          {"title", title},         {"subtitle", subtitle},   {"detail", QString()},
        {"icon", icon},        {"iconColor", QString()}, {"pressable", pressable}, {"loading", false},
        {"destructive", false}};
}

QVariantMap group(const QString& key, const QString& title, const QVariantList& rows,
                  const QString& footer = {}) {
    return QVariantMap{{"key", key}, {"title", title}, {"footer", footer}, {"rows", rows}};
}

// A button without an action, such as cancel, has no effect when answered, because an empty action
// is refused.
QVariantMap button(const QString& text, const QString& style, const QString& action = {}) {
    return QVariantMap{{"text", text}, {"style", style}, {"action", action}};
}

QVariantMap dialog(const QString& title, const QString& message, const QVariantList& buttons = {}) {
    return QVariantMap{{"title", title}, {"message", message}, {"buttons", buttons}};
}

QString yesNo(bool value) {
    return value ? tr_("common.yes") : tr_("common.no");
}

// A failure of a sharing call, with the text the user sees.
QString failureText(const std::exception& error) {
    return errorMessage(error);
}

} // namespace

// The text is trimmed first because the indented form ends in a newline, which would add an empty
// last line.
QString metadataJson(const QJsonObject& metadata) {
    // Qt indents by 4 spaces; strings never span lines, so halving each line's leading run gives 2.
    const QString text = QString::fromUtf8(QJsonDocument(metadata).toJson(QJsonDocument::Indented)).trimmed();
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        qsizetype spaces = 0;
        while (spaces < line.size() && line[spaces] == u' ')
            ++spaces;
        // A key nested two levels deep starts with 8 spaces and keeps 4. Spaces inside keys and
        // values are not touched, as the count stops at the first other character.
        line.remove(0, spaces / 2);
    }
    return lines.join(u'\n');
}

// Works from the input alone and changes nothing, so the same input gives equal groups and the
// model can compare them with those on screen. The order of the appends is the order on screen. A
// null session gives no groups.
QVariantList sessionInfoGroups(const SessionInfoInput& in) {
    const Session* s = in.session;
    if (!s)
        return {};
    QVariantList groups;
    const QString flavor = s->metadataText(QStringLiteral("flavor"));
    const QString version = s->metadataText(QStringLiteral("version"));
    // A session that reports no version is not called outdated: it gets neither the warning group
    // nor a version row.
    const bool versionOutdated = !version.isEmpty() && !isVersionSupported(version);
    // This status is taken without the channel state. It decides between archive and delete, so a
    // dropped channel does not swap those rows; the connection row below takes the channel into
    // account.
    const SessionStatus status = sessionStatus(*s, QString(), in.now, in.zone);
    const bool connected = status.isConnected;
    // A shared object in the record marks the session as someone else's, seen by a guest. Guests
    // get neither archive nor delete.
    const bool owned = !s->record.value(QStringLiteral("shared")).isObject();

    if (versionOutdated) {
        QVariantMap update =
            row(QStringLiteral("updateCli"), tr_("sessionInfo.cliVersionOutdated"),
                tr_("sessionInfo.updateCliInstructions"), QStringLiteral("ionicons/warning-outline"), true);
        update["iconColor"] = kWarningColour;
        groups.append(group(QStringLiteral("update"), QString(), {update}));
    }

    QVariantList identity;
    // The id is shortened for display only; pressing the row copies the full one.
    identity.append(row(QStringLiteral("copySessionId"), tr_("sessionInfo.tandrySessionId"),
                        shortenSessionId(s->id()), QStringLiteral("ionicons/finger-print-outline"), true));
    const QString claudeId = s->metadataText(QStringLiteral("claudeSessionId"));
    if (!claudeId.isEmpty())
        identity.append(row(QStringLiteral("copyClaudeSessionId"), tr_("sessionInfo.claudeCodeSessionId"),
                            shortenSessionId(claudeId), QStringLiteral("ionicons/code-slash-outline"), true));
    QVariantMap connection = row(QStringLiteral("connection"), tr_("sessionInfo.connectionStatus"), QString(),
                                 QStringLiteral("ionicons/pulse-outline"));
    const bool shownOnline = sessionStatus(*s, QString(), in.now, in.zone, in.channelConnected).isConnected;
    connection["detail"] = shownOnline ? tr_("status.online") : tr_("status.offline");
    connection["iconColor"] = shownOnline ? kOnlineColour : kGreyColour;
    identity.append(connection);
    const QTimeZone& zone = in.zone;
    identity.append(row(QStringLiteral("created"), tr_("sessionInfo.created"),
                        formatLocalDateTime(s->createdAt(), zone),
                        QStringLiteral("ionicons/calendar-outline")));
    identity.append(row(QStringLiteral("lastUpdated"), tr_("sessionInfo.lastUpdated"),
                        formatLocalDateTime(s->updatedAt(), zone), QStringLiteral("ionicons/time-outline")));
    QVariantMap sequence = row(QStringLiteral("sequence"), tr_("sessionInfo.sequence"), QString(),
                               QStringLiteral("ionicons/git-commit-outline"));
    // The number goes through an integer because a double would be printed with six significant
    // digits: 1234567 would read 1.23457e+06. A missing value shows as 0.
    sequence["detail"] = QString::number(qint64(s->record.value(QStringLiteral("seq")).toDouble()));
    identity.append(sequence);
    groups.append(group(QStringLiteral("identity"), QString(), identity));

    const QJsonValue shared = s->record.value(QStringLiteral("shared"));
    // A guest sees who shared the session and can leave it. This case is tested before the
    // owner's, so a guest never gets the rows that manage links and members.
    if (shared.isObject()) {
        const QString owner = shared.toObject().value(QStringLiteral("ownerName")).toString();
        QVariantList rows;
        rows.append(row(QStringLiteral("sharedBy"),
                        owner.isEmpty() ? tr_("sessionShare.sharedBy")
                                        : t(QStringLiteral("sessionShare.sharedByNamed"), {{"name", owner}}),
                        shareRoleText(shared.toObject().value(QStringLiteral("role")).toString()),
                        QStringLiteral("ionicons/people-outline")));
        QVariantMap leaveRow =
            row(QStringLiteral("leave"), tr_("sessionShare.leaveSession"),
                tr_("sessionShare.leaveSessionSubtitle"), QStringLiteral("ionicons/exit-outline"), true);
        leaveRow["destructive"] = true;
        rows.append(leaveRow);
        groups.append(group(QStringLiteral("sharing"), tr_("sessionShare.title"), rows,
                            tr_("sessionShare.guestFooter")));
    } else if (in.canShare) {
        QVariantList rows;
        QVariantMap create =
            row(QStringLiteral("createLink"), tr_("sessionShare.createLink"),
                tr_("sessionShare.createLinkSubtitle"), QStringLiteral("ionicons/link-outline"), true);
        create["loading"] = in.creatingLink;
        rows.append(create);
        // The row key carries the share's id after a prefix, as in "link:ab12", and the press
        // handler cuts the prefix off again. Members work the same way with their account id.
        for (const QJsonValue& value : in.shares) {
            const QJsonObject share = value.toObject();
            rows.append(row(QStringLiteral("link:") + share.value(QStringLiteral("id")).toString(),
                            shareLinkTitle(share, zone),
                            shareRoleText(share.value(QStringLiteral("role")).toString()),
                            QStringLiteral("ionicons/key-outline"), true));
        }
        for (const QJsonValue& value : in.members) {
            const QJsonObject member = value.toObject();
            rows.append(row(QStringLiteral("member:") + member.value(QStringLiteral("accountId")).toString(),
                            shareMemberTitle(member), shareMemberSubtitle(member, zone),
                            QStringLiteral("ionicons/person-outline"), true));
        }
        // Shown only once loading has ended, so that the screen does not say the session is
        // unshared while the answer is still on its way.
        if (in.shareListLoaded && in.shares.isEmpty() && in.members.isEmpty())
            rows.append(row(QStringLiteral("notShared"), tr_("sessionShare.noLinks"),
                            tr_("sessionShare.noLinksSubtitle"),
                            QStringLiteral("ionicons/lock-closed-outline")));
        groups.append(group(QStringLiteral("sharing"), tr_("sessionShare.title"), rows,
                            tr_("sessionShare.ownerFooter")));
    }

    QVariantList actions;
    const QString machineId = s->metadataText(QStringLiteral("machineId"));
    if (!machineId.isEmpty())
        actions.append(row(QStringLiteral("viewMachine"), tr_("sessionInfo.viewMachine"),
                           tr_("sessionInfo.viewMachineSubtitle"), QStringLiteral("ionicons/desktop-outline"),
                           true));
    // Archive and delete exclude each other. A connected session can be archived, one that is
    // neither connected nor active can be deleted, and one that is active but not connected gets
    // neither row.
    if (owned && connected) {
        QVariantMap archive =
            row(QStringLiteral("archive"), tr_("sessionInfo.archiveSession"),
                tr_("sessionInfo.archiveSessionSubtitle"), QStringLiteral("ionicons/archive-outline"), true);
        archive["loading"] = in.archiving;
        archive["destructive"] = true;
        actions.append(archive);
    }
    if (owned && !connected && !s->active()) {
        QVariantMap remove =
            row(QStringLiteral("delete"), tr_("sessionInfo.deleteSession"),
                tr_("sessionInfo.deleteSessionSubtitle"), QStringLiteral("ionicons/trash-outline"), true);
        remove["loading"] = in.deleting;
        remove["destructive"] = true;
        actions.append(remove);
    }
    // A guest's session without a machine id has no actions, and the group is left out instead of
    // showing a bare title.
    if (!actions.isEmpty())
        groups.append(group(QStringLiteral("actions"), tr_("sessionInfo.quickActions"), actions));

    // Metadata is optional. Without it the flavor and version read above are empty and this whole
    // group is missing, the copy row included.
    if (s->metadata) {
        const QJsonObject& m = *s->metadata;
        const QString home = m.value(QStringLiteral("homeDir")).toString();
        QVariantList rows;
        rows.append(row(QStringLiteral("host"), tr_("sessionInfo.host"),
                        m.value(QStringLiteral("host")).toString(),
                        QStringLiteral("ionicons/server-outline")));
        rows.append(row(QStringLiteral("path"), tr_("sessionInfo.path"),
                        formatPathRelativeToHome(m.value(QStringLiteral("path")).toString(), home),
                        QStringLiteral("ionicons/folder-outline")));
        if (!version.isEmpty()) {
            QVariantMap cli = row(QStringLiteral("cliVersion"), tr_("sessionInfo.cliVersion"),
                                  versionOutdated ? version + QStringLiteral(" ⚠️") : version,
                                  QStringLiteral("ionicons/git-branch-outline"));
            if (versionOutdated)
                cli["iconColor"] = kWarningColour;
            rows.append(cli);
        }
        const QString os = m.value(QStringLiteral("os")).toString();
        if (!os.isEmpty())
            rows.append(row(QStringLiteral("os"), tr_("sessionInfo.operatingSystem"), formatOSPlatform(os),
                            QStringLiteral("ionicons/hardware-chip-outline")));
        rows.append(row(QStringLiteral("aiProvider"), tr_("sessionInfo.aiProvider"),
                        getAgentProviderName(flavor), QStringLiteral("ionicons/sparkles-outline")));
        const QJsonValue pid = m.value(QStringLiteral("hostPid"));
        // A missing or non-numeric process id leaves the row out, where a plain conversion would
        // show 0.
        if (pid.isDouble())
            rows.append(row(QStringLiteral("processId"), tr_("sessionInfo.processId"),
                            QString::number(qint64(pid.toDouble())),
                            QStringLiteral("ionicons/terminal-outline")));
        const QString tandryHome = m.value(QStringLiteral("sunvelHomeDir")).toString();
        if (!tandryHome.isEmpty())
            rows.append(row(QStringLiteral("tandryHome"), tr_("sessionInfo.tandryHome"),
                            formatPathRelativeToHome(tandryHome, home),
                            QStringLiteral("ionicons/home-outline")));
        rows.append(row(QStringLiteral("copyMetadata"), tr_("sessionInfo.copyMetadata"), QString(),
                        QStringLiteral("ionicons/copy-outline"), true));
        groups.append(group(QStringLiteral("metadata"), tr_("sessionInfo.metadata"), rows));
    }

    if (!s->agentState.isEmpty()) {
        QVariantList rows;
        QVariantMap controlled = row(QStringLiteral("controlledByUser"), tr_("sessionInfo.controlledByUser"),
                                     QString(), QStringLiteral("ionicons/hand-left-outline"));
        controlled["detail"] = yesNo(s->agentState.value(QStringLiteral("controlledByUser")).toBool());
        rows.append(controlled);
        // A state without a requests object counts as 0 pending, and the row is then left out.
        const int pending = int(s->agentState.value(QStringLiteral("requests")).toObject().size());
        if (pending > 0) {
            QVariantMap requests = row(QStringLiteral("pendingRequests"), tr_("sessionInfo.pendingRequests"),
                                       QString(), QStringLiteral("ionicons/alert-circle-outline"));
            requests["detail"] = QString::number(pending);
            rows.append(requests);
        }
        groups.append(group(QStringLiteral("agentState"), tr_("sessionInfo.agentState"), rows));
    }

    QVariantList activity;
    QVariantMap thinking = row(QStringLiteral("thinking"), tr_("sessionInfo.thinking"), QString(),
                               QStringLiteral("ionicons/bulb-outline"));
    thinking["detail"] = yesNo(s->thinking);
    thinking["iconColor"] = s->thinking ? QStringLiteral("#FFCC00") : kGreyColour;
    activity.append(thinking);
    // The start time is shown only during thinking, so a time from an earlier turn does not
    // appear.
    if (s->thinking)
        activity.append(row(QStringLiteral("thinkingSince"), tr_("sessionInfo.thinkingSince"),
                            formatLocalDateTime(s->thinkingAt, zone),
                            QStringLiteral("ionicons/timer-outline")));
    groups.append(group(QStringLiteral("activity"), tr_("sessionInfo.activity"), activity));
    return groups;
}

SessionInfoModel::SessionInfoModel(QObject* parent)
    : QObject(parent) {
    const auto showAlert = [this](const QString& title, const QString& message) {
        alert(title, message);
    };
    // Creating, archiving and deleting run as actions, which report their loading state and show a
    // failure through the alert. Archive and delete share one coroutine and differ in its
    // argument.
    m_createAction = std::make_unique<TandryAction>([this] { return createLink(); }, showAlert);
    m_archiveAction = std::make_unique<TandryAction>([this] { return deleteSession(true); }, showAlert);
    m_deleteAction = std::make_unique<TandryAction>([this] { return deleteSession(false); }, showAlert);
    // The rows read the loading flags when they are built, so a change of a flag has to build them
    // again for the spinner to appear or go.
    for (TandryAction* action : {m_createAction.get(), m_archiveAction.get(), m_deleteAction.get()})
        connect(action, &TandryAction::isLoadingChanged, this, &SessionInfoModel::rebuild);
}

SessionInfoModel::~SessionInfoModel() {
    // Ended before the members are destroyed, so that a coroutine still waiting for an answer does
    // not go on to use them.
    m_life.end();
}

void SessionInfoModel::setSync(Sync* engine) {
    if (engine == m_sync)
        return;
    // Without this a replaced engine's storage would keep causing rebuilds here.
    if (m_sync)
        disconnect(&m_sync->storage(), nullptr, this, nullptr);
    m_sync = engine;
    if (m_sync) {
        Storage* storage = &m_sync->storage();
        connect(storage, &Storage::sessionsChanged, this, &SessionInfoModel::rebuild);
        connect(storage, &Storage::isDataReadyChanged, this, &SessionInfoModel::rebuild);
        connect(storage, &Storage::socketStatusChanged, this, &SessionInfoModel::rebuild);
        // Other sessions' updates are skipped, as this screen shows one session. Changes to the
        // whole list are not filtered, because they may add or remove it.
        connect(storage, &Storage::sessionUpdated, this, [this](const QString& id) {
            if (id == m_sessionId)
                rebuild();
        });
    }
    emit inputChanged();
    rebuild();
}

void SessionInfoModel::setSessionId(const QString& id) {
    if (id == m_sessionId)
        return;
    m_sessionId = id;
    emit inputChanged();
    rebuild();
}

// Looked up afresh on each call and null when there is no engine, no id or no such session.
// Callers read what they need from it before they wait for anything, since the store can change in
// the meantime.
const Session* SessionInfoModel::session() const {
    return m_sync && !m_sessionId.isEmpty() ? m_sync->storage().session(m_sessionId) : nullptr;
}

// An unknown session counts as deleted only once the store has its data; until then the answer is
// still open, and the screen loads.
QString SessionInfoModel::state() const {
    if (!m_sync || !m_sync->storage().isDataReady())
        return QStringLiteral("loading");
    return session() ? QStringLiteral("ready") : QStringLiteral("deleted");
}

bool SessionInfoModel::isOwned() const {
    const Session* s = session();
    return s && !s->record.value(QStringLiteral("shared")).isObject();
}

// Owning the session is not enough: a share link contains the session's data key, so without that
// key there is nothing usable to hand out.
bool SessionInfoModel::canShare() const {
    return isOwned() && m_sync->encryption() &&
           m_sync->encryption()->getSessionDataKey(m_sessionId).has_value();
}

QVariantMap SessionInfoModel::head() const {
    const Session* s = session();
    if (!s)
        return {};
    // The verb picker keeps its choice per session; the status text of a thinking session names it.
    const Storage& store = m_sync->storage();
    // The channel state is passed here as it is for the connection row, so the head and that row
    // agree on whether the session is online.
    const SessionStatus status =
        sessionStatus(*s, m_verbs.verbFor(*s), store.now(), store.zone(), !store.isChannelDown());
    return QVariantMap{
        {"name", getSessionName(*s)},        {"flavor", s->metadataText(QStringLiteral("flavor"))},
        {"connected", status.isConnected},   {"statusText", status.statusText},
        {"statusColor", status.statusColor}, {"statusDotColor", status.statusDotColor},
        {"isPulsing", status.isPulsing}};
}

void SessionInfoModel::rebuild() {
    // Tried on each rebuild because the session or its key may arrive after the screen opens. The
    // first rebuild that finds both starts the load.
    startShareList();
    // Unchanged rows are not handed out again: the screen would rebuild them and lose its scroll position.
    QVariantList groups = buildGroups();
    const QVariantMap headNow = head();
    const QString stateNow = state();
    // The three parts are compared and stored together, so a listener reading them on the signal
    // gets values from the same moment.
    if (groups == m_groups && headNow == m_head && stateNow == m_state)
        return;
    m_groups = std::move(groups);
    m_head = headNow;
    m_state = stateNow;
    emit changed();
}

void SessionInfoModel::startShareList() {
    if (m_shareListRequested || state() != u"ready" || !canShare())
        return;
    // Set before the load starts, because the load ends in a rebuild that comes back here. Set
    // later, it would let each load start the next.
    m_shareListRequested = true;
    loadShareList();
}

// Runs on first display and again after a link is created or revoked or a member removed. Only a
// successful answer replaces the lists, and either outcome ends in a rebuild.
QCoro::Task<> SessionInfoModel::loadShareList() {
    const auto life = m_life.token();
    // The engine and id are copied before the wait, so the call does not depend on inputs that may
    // change during it.
    QPointer<Sync> sync = m_sync;
    const QString id = m_sessionId;
    QJsonObject list;
    bool ok = false;
    try {
        list = co_await whileAlive(life, sessionShareList(*sync, id));
        ok = true;
    } catch (const OwnerGone&) {
        // Passed on ahead of the catch-all, which would otherwise swallow it and let the code
        // below run on a destroyed model.
        throw;
    } catch (...) {
    }
    // Checked again because a failed call also arrives here, and the lines below write to members.
    co_await stayAlive(life);
    // A failed load leaves the list empty; either way it counts as loaded.
    if (ok) {
        m_shares = list.value(QStringLiteral("shares")).toArray();
        m_members = list.value(QStringLiteral("members")).toArray();
    }
    m_shareListLoaded = true;
    rebuild();
}

QVariantList SessionInfoModel::buildGroups() const {
    // A ready state implies that the engine and the session exist, which the lines below rely on.
    // In other states no rows are published, so no press is accepted either.
    if (state() != u"ready")
        return {};
    SessionInfoInput in;
    in.session = session();
    in.canShare = canShare();
    in.shareListLoaded = m_shareListLoaded;
    in.shares = m_shares;
    in.members = m_members;
    in.creatingLink = m_createAction->isLoading();
    in.archiving = m_archiveAction->isLoading();
    in.deleting = m_deleteAction->isLoading();
    in.now = m_sync->storage().now();
    in.zone = m_sync->storage().zone();
    in.channelConnected = !m_sync->storage().isChannelDown();
    return sessionInfoGroups(in);
}

// Asks the groups last published and not a fresh build, so the answer matches what the user saw.
// An unknown key and a row that only informs both give false.
bool SessionInfoModel::isOffered(const QString& key) const {
    for (const QVariant& group : m_groups)
        for (const QVariant& row : group.toMap().value(QStringLiteral("rows")).toList())
            if (row.toMap().value(QStringLiteral("key")).toString() == key)
                return row.toMap().value(QStringLiteral("pressable")).toBool();
    return false;
}

void SessionInfoModel::offer(const QVariantMap& shown) {
    // A new dialog replaces the actions of the one before, so a late answer to the older dialog is
    // dropped unless the new one offers the same action.
    m_offeredActions.clear();
    for (const QVariant& button : shown.value(QStringLiteral("buttons")).toList())
        m_offeredActions.append(button.toMap().value(QStringLiteral("action")).toString());
    emit dialogRequested(shown);
}

// Rows that can be undone or only copy act at once. Leaving, links, members, archiving and
// deleting first offer a dialog, and the work starts in the answer.
void SessionInfoModel::press(const QString& key) {
    const Session* s = session();
    // Only rows on screen act: a guest's screen holds no owner actions, and neither may a key reach them.
    if (!s || !isOffered(key))
        return;
    const QString cancel = tr_("common.cancel");
    if (key == u"updateCli") {
        // The command itself is the message after a successful copy, so the user sees what to
        // paste into a terminal.
        const QString command = QString::fromUtf8(kCompanionUpdateCommand);
        if (m_copy && m_copy(command))
            alert(tr_("common.success"), command);
        else
            alert(tr_("common.error"), tr_("common.error"));
    } else if (key == u"copySessionId") {
        copy(s->id(), tr_("sessionInfo.tandrySessionIdCopied"), tr_("sessionInfo.failedToCopySessionId"));
    } else if (key == u"copyClaudeSessionId") {
        copy(s->metadataText(QStringLiteral("claudeSessionId")), tr_("sessionInfo.claudeCodeSessionIdCopied"),
             tr_("sessionInfo.failedToCopyClaudeCodeSessionId"));
    } else if (key == u"copyMetadata" && s->metadata) {
        copy(metadataJson(*s->metadata), tr_("sessionInfo.metadataCopied"),
             tr_("sessionInfo.failedToCopyMetadata"));
    } else if (key == u"leave") {
        offer(dialog(tr_("sessionShare.leaveSession"), tr_("sessionShare.leaveSessionConfirm"),
                     {button(cancel, "cancel"),
                      button(tr_("sessionShare.leaveSession"), "destructive", "confirmLeave")}));
    } else if (key == u"createLink") {
        m_createAction->run();
    } else if (key.startsWith(u"link:")) {
        const QString id = key.mid(5);
        // The dialog's actions repeat the id, so "link:ab12" leads to "copyLink:ab12" or
        // "revoke:ab12" and the answer needs no memory of which row was pressed.
        offer(dialog(tr_("sessionShare.shareLink"), tr_("sessionShare.shareLinkActions"),
                     {button(tr_("sessionShare.copyLink"), "default", "copyLink:" + id),
                      button(tr_("sessionShare.revokeLink"), "destructive", "revoke:" + id),
                      button(cancel, "cancel")}));
    } else if (key.startsWith(u"member:")) {
        const QString accountId = key.mid(7);
        // The member is looked up for the dialog's title. If the list no longer holds the account,
        // no dialog appears.
        for (const QJsonValue& value : m_members) {
            if (value.toObject().value(QStringLiteral("accountId")).toString() != accountId)
                continue;
            offer(dialog(shareMemberTitle(value.toObject()), tr_("sessionShare.removeMemberConfirm"),
                         {button(cancel, "cancel"),
                          button(tr_("sessionShare.removeMember"), "destructive", "remove:" + accountId)}));
            break;
        }
    } else if (key == u"viewMachine") {
        emit openRequested(QStringLiteral("/machine/") +
                           pathSegment(s->metadataText(QStringLiteral("machineId"))));
    } else if (key == u"archive") {
        offer(dialog(
            tr_("sessionInfo.archiveSession"),
            QStringLiteral(
                "This will permanently delete this session and all its messages. This cannot be undone."),
            {button(cancel, "cancel"),
             button(tr_("sessionInfo.archiveSession"), "destructive", "confirmArchive")}));
    } else if (key == u"delete") {
        offer(dialog(tr_("sessionInfo.deleteSession"), tr_("sessionInfo.deleteSessionWarning"),
                     {button(cancel, "cancel"),
                      button(tr_("sessionInfo.deleteSession"), "destructive", "confirmDelete")}));
    }
}

void SessionInfoModel::answer(const QString& action) {
    // Only a button of the dialog last shown, once.
    const bool offered = !action.isEmpty() && m_offeredActions.contains(action);
    // Cleared before the action runs, so a second click on the same button finds nothing offered
    // and cannot send the call twice.
    m_offeredActions.clear();
    // The session can disappear while the dialog is open, so its existence is checked again here.
    if (!offered || !session())
        return;
    if (action == u"confirmLeave") {
        leave();
    } else if (action.startsWith(u"copyLink:")) {
        // The dialog carried the share's id, and the token is looked up only now. A share that has
        // left the list since then copies nothing.
        const QString id = action.mid(9);
        for (const QJsonValue& value : m_shares)
            if (value.toObject().value(QStringLiteral("id")).toString() == id)
                copyShareLink(value.toObject().value(QStringLiteral("token")).toString());
    } else if (action.startsWith(u"revoke:")) {
        revokeLink(action.mid(7));
    } else if (action.startsWith(u"remove:")) {
        removeMember(action.mid(7));
    } else if (action == u"confirmArchive") {
        // Archive and delete go through their actions for the loading state and the failure alert.
        // Leaving, revoking and removing have no such state and report failures through the shared
        // call wrapper.
        m_archiveAction->run();
    } else if (action == u"confirmDelete") {
        m_deleteAction->run();
    }
}

void SessionInfoModel::alert(const QString& title, const QString& message) {
    emit dialogRequested(dialog(title, message));
}

// A model that was given no copy function takes the failure path, as does a copy function that
// returns false.
void SessionInfoModel::copy(const QString& text, const QString& successMessage,
                            const QString& failureMessage) {
    if (m_copy && m_copy(text))
        alert(tr_("common.success"), successMessage);
    else
        alert(tr_("common.error"), failureMessage);
}

void SessionInfoModel::copyShareLink(const QString& token) {
    // The key is fetched at the moment of copying. Without an engine, encryption or a key it stays
    // empty, and the user gets the failure alert.
    const auto key = m_sync && m_sync->encryption() ? m_sync->encryption()->getSessionDataKey(m_sessionId)
                                                    : std::optional<SecureBytes>();
    // A share without a token (a faulty answer) must not hand out a link that holds the key and opens
    // nothing.
    if (!token.isEmpty() && key && m_copy && m_copy(buildSessionShareLink(token, key->view())))
        alert(tr_("sessionShare.linkCopied"), tr_("sessionShare.linkCopiedDescription"));
    else
        alert(tr_("common.error"), tr_("sessionShare.failedToCopyLink"));
}

// Creates the share, reloads the list, then copies the link. A failure of the creation ends the
// coroutine before either of the later steps.
QCoro::Task<> SessionInfoModel::createLink() {
    const auto life = m_life.token();
    const QString id = m_sessionId;
    QJsonObject share;
    try {
        const QString role = QStringLiteral("collaborator");
        share = co_await whileAlive(life, sessionShareCreate(*m_sync, id, role));
    } catch (const std::exception& error) {
        // Shown by the action: the call's own text, not "Unknown error".
        throw TandryError(failureText(error), false);
    }
    // Loaded before the copy, so the new link's row is in place when the alert about the copied
    // link appears. A failed load does not stop the copy.
    co_await whileAlive(life, loadShareList());
    copyShareLink(share.value(QStringLiteral("token")).toString());
}

// Waits for a sharing call and turns its outcome into a bool. A failure has already been shown
// when false comes back, so callers only decide what follows success.
QCoro::Task<bool> SessionInfoModel::shareCall(QCoro::Task<> call) {
    const auto life = m_life.token();
    QString failure;
    try {
        co_await whileAlive(life, std::move(call));
    } catch (const std::exception& error) {
        // Only the text is kept here, since a coroutine may not wait inside a catch block and the
        // model's life has to be checked before the alert.
        failure = failureText(error);
    }
    co_await stayAlive(life);
    // A string that was never assigned is null, while an error with an empty, non-null text still
    // counts as a failure.
    if (failure.isNull())
        co_return true;
    alert(tr_("common.error"), failure);
    co_return false;
}

// The id is taken by value because the caller passes a temporary. A reference would dangle once
// the coroutine waits and the caller goes on.
QCoro::Task<> SessionInfoModel::revokeLink(QString shareId) {
    const auto life = m_life.token();
    const bool revoked = co_await shareCall(sessionShareRevoke(*m_sync, m_sessionId, shareId));
    if (revoked)
        co_await whileAlive(life, loadShareList());
}

QCoro::Task<> SessionInfoModel::removeMember(QString accountId) {
    const auto life = m_life.token();
    const bool removed = co_await shareCall(sessionShareRemoveMember(*m_sync, m_sessionId, accountId));
    // The list is fetched again instead of edited here, so the rows show what the server now
    // holds. After a failure they stay as they are.
    if (removed)
        co_await whileAlive(life, loadShareList());
}

QCoro::Task<> SessionInfoModel::leave() {
    const bool left = co_await shareCall(sessionShareLeave(*m_sync, m_sessionId));
    // The screen is left only after a successful call; on failure the user stays on it with the
    // alert.
    if (left)
        emit backRequested(2);
}

// Stops a connected agent first, then deletes the session. An exception from the deletion is not
// caught here and reaches the action that started this.
QCoro::Task<> SessionInfoModel::deleteSession(bool archive) {
    const auto life = m_life.token();
    const QString id = m_sessionId;
    const Session* s = session();
    if (!s)
        co_return;
    // Both facts are read before the first wait, because the session pointer belongs to the store
    // and may be stale after it.
    const bool connected = sessionStatus(*s, QString(), m_sync->storage().now()).isConnected;
    const bool gemini = s->metadataText(QStringLiteral("flavor")) == u"gemini";
    if (connected) {
        // Stopping the agent may fail; the deletion decides the outcome.
        try {
            // The flavor decides which call stops the agent; a session that is not connected skips
            // this step.
            if (gemini)
                co_await whileAlive(life, sessionAbort(*m_sync, id));
            else
                co_await whileAlive(life, sessionKill(*m_sync, id));
        } catch (const OwnerGone&) {
            throw;
        } catch (...) {
        }
        co_await stayAlive(life);
    }
    const QJsonObject result = co_await whileAlive(life, sessionDelete(*m_sync, id));
    // An answer without a success field counts as a failure. The server's message is used when
    // there is one, otherwise a general text.
    if (!result.value(QStringLiteral("success")).toBool()) {
        const QString message = result.value(QStringLiteral("message")).toString();
        throw TandryError(message.isEmpty() ? tr_("sessionInfo.failedToDeleteSession") : message, false);
    }
    // Only archiving asks to go back. After a plain delete the screen stays, and its state turns
    // to deleted once the store no longer holds the session.
    if (archive)
        emit backRequested(2);
}

} // namespace tandry
