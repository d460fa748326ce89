/*
 * Holds the choices for a new session (machine, folder, agent, modes, prompt) and starts the
 * session from them. open() fills them once from handed-over data, saved settings and the store;
 * after that, store changes reach followMachines(), which fills in only what is still unsettled.
 * start() checks the choices and hands over to the coroutine run(), which optionally makes a
 * worktree, spawns the session, sets its modes and sends the prompt. Failures come out as alerts,
 * success as sessionStarted.
 */
#include "machines/new_session_model.h"

#include "machines/agent_modes.h"
#include "machines/hand_over.h"
#include "machines/machine_folders.h"
#include "machines/session_start.h"
#include "machines/worktree.h"
#include "store/session_helpers.h"
#include "store/storage.h"
#include "sync/operations.h"
#include "sync/share_link.h"
#include "sync/sync.h"
#include "text/translations.h"

#include <QUrl>
#include <stdexcept>

namespace tandry {

namespace {

// Also acts as a marker: followMachines() takes a path equal to this as one that may still be
// replaced by a better default.
const QString fallbackPath = QStringLiteral("/home/");

// Keeps an absent value apart from an empty string. In open(), a handed-over prompt of ""
// therefore wins over the prompt argument, while a missing one lets the argument through.
std::optional<QString> textOf(const QJsonValue& value) {
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

bool isActive(const std::vector<QJsonObject>& machines, const QString& id) {
    for (const QJsonObject& machine : machines) {
        if (machine.value(QStringLiteral("id")).toString() == id)
            return true;
    }
    return false;
}

} // namespace

NewSessionModel::NewSessionModel(QObject* parent)
    : QObject(parent) {
}

NewSessionModel::~NewSessionModel() {
    // Ends the lifetime whose token run() holds; run() checks that token after its waits, before
    // it touches members again.
    m_life.end();
}

void NewSessionModel::setSync(Sync* engine) {
    if (engine == m_sync)
        return;
    // Without these disconnects the previous engine's store would go on calling followMachines().
    // On the first call both handles are empty and disconnecting them does nothing.
    disconnect(m_machinesConnection);
    disconnect(m_sessionsConnection);
    m_sync = engine;
    if (m_sync) {
        Storage* storage = &m_sync->storage();
        m_machinesConnection =
            connect(storage, &Storage::machinesChanged, this, &NewSessionModel::followMachines);
        m_sessionsConnection =
            connect(storage, &Storage::sessionsChanged, this, &NewSessionModel::followMachines);
    }
    emit syncChanged();
    // The machine id and path are unchanged here, but the display path and machine name are looked
    // up in the store, which is now another one.
    emit choiceChanged();
}

void NewSessionModel::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

QString NewSessionModel::displayPath() const {
    if (!m_sync || m_machineId.isEmpty())
        return m_path;
    const QJsonObject metadata =
        m_sync->storage().state().machines.value(m_machineId).value(QStringLiteral("metadata")).toObject();
    // An unknown machine gives empty metadata, and so an empty home folder is passed on.
    return formatPathRelativeToHome(m_path, metadata.value(QStringLiteral("homeDir")).toString());
}

QString NewSessionModel::machineName() const {
    if (!m_sync || m_machineId.isEmpty())
        return {};
    const QJsonObject metadata =
        m_sync->storage().state().machines.value(m_machineId).value(QStringLiteral("metadata")).toObject();
    const QString display = metadata.value(QStringLiteral("displayName")).toString();
    return display.isEmpty() ? metadata.value(QStringLiteral("host")).toString() : display;
}

bool NewSessionModel::worktreeOffered() const {
    return m_sync && m_sync->storage().state().settings.flag(QStringLiteral("experiments"));
}

void NewSessionModel::saveSetting(const QString& key, const QJsonValue& value) {
    if (m_sync)
        m_sync->applySettings(QJsonObject{{key, value}});
}

// Setting a mode also saves it as the last used one, which open() restores next time. The early
// return avoids a settings write when nothing changes.
void NewSessionModel::setPermissionMode(const QString& mode) {
    if (mode == m_permissionMode)
        return;
    m_permissionMode = mode;
    saveSetting(QStringLiteral("lastUsedPermissionMode"), mode);
    emit modesChanged();
}

void NewSessionModel::setModelMode(const QString& mode) {
    if (mode == m_modelMode)
        return;
    m_modelMode = mode;
    saveSetting(QStringLiteral("lastUsedModelMode"), mode);
    emit modesChanged();
}

void NewSessionModel::setEffortMode(const QString& mode) {
    if (mode == m_effortMode)
        return;
    m_effortMode = mode;
    saveSetting(QStringLiteral("lastUsedEffortMode"), mode);
    emit modesChanged();
}

void NewSessionModel::setSessionType(const QString& type) {
    // Any type other than these two is ignored without a signal, so the current one stays.
    if (type == m_sessionType || (type != u"simple" && type != u"worktree"))
        return;
    m_sessionType = type;
    emit sessionTypeChanged();
}

void NewSessionModel::setBranchName(const QString& name) {
    if (name == m_branchName)
        return;
    m_branchName = name;
    emit branchNameChanged();
}

QString NewSessionModel::defaultPathOf(const QString& machineId) const {
    if (!m_sync)
        return fallbackPath;
    const StoreState& state = m_sync->storage().state();
    // An empty id means no machine and is passed as nullopt, not as a machine whose id is "".
    return defaultPath(machineId.isEmpty() ? std::nullopt : std::optional<QString>(machineId),
                       parseRecentMachinePaths(state.settings.value(QStringLiteral("recentMachinePaths"))),
                       state.sessions, state.machines);
}

// Machine and path change together under one signal, so a listener never sees the new machine with
// the old machine's path.
void NewSessionModel::setChoice(const QString& machineId, const QString& path) {
    if (machineId == m_machineId && path == m_path)
        return;
    m_machineId = machineId;
    m_path = path;
    emit choiceChanged();
}

void NewSessionModel::open(const QString& prompt, const QString& dataId) {
    // Without an engine this returns before m_opened is set, so open() can be called again once
    // there is one. After a successful call, later ones do nothing.
    if (m_opened || !m_sync)
        return;
    m_opened = true;
    if (!dataId.isEmpty())
        m_handOver = getTempData(dataId).value_or(QJsonObject());
    const std::optional<QString> handedPrompt = textOf(m_handOver.value(QStringLiteral("prompt")));
    setText(handedPrompt.value_or(prompt));

    const StoreState& state = m_sync->storage().state();
    const auto recent = parseRecentMachinePaths(state.settings.value(QStringLiteral("recentMachinePaths")));
    const std::optional<QString> machine = initialMachine(m_sync->storage().allMachines(), recent);
    // With no machine found the id stays empty, which is what makes followMachines() look for one
    // later.
    setChoice(machine.value_or(QString()), defaultPathOf(machine.value_or(QString())));

    m_agent = initialAgent(textOf(m_handOver.value(QStringLiteral("agentType"))),
                           state.settings.text(QStringLiteral("lastUsedAgent")));
    const AgentModes modes =
        restoreModes(m_agent, state.settings.text(QStringLiteral("lastUsedPermissionMode")),
                     state.settings.text(QStringLiteral("lastUsedModelMode")),
                     state.settings.text(QStringLiteral("lastUsedEffortMode")));
    // The fields are written directly because the setters would save the restored values back to
    // the settings.
    m_permissionMode = modes.permissionMode;
    m_modelMode = modes.modelMode;
    m_effortMode = modes.effortMode;
    emit modesChanged();
}

// Does nothing before open(), so early store changes can't settle a choice ahead of the
// handed-over data.
void NewSessionModel::followMachines() {
    if (!m_sync || !m_opened)
        return;
    const std::vector<QJsonObject> active = m_sync->storage().allMachines();
    if (m_machineId.isEmpty()) {
        const auto recent = parseRecentMachinePaths(
            m_sync->storage().state().settings.value(QStringLiteral("recentMachinePaths")));
        const std::optional<QString> machine = initialMachine(active, recent);
        if (machine)
            setChoice(*machine, defaultPathOf(*machine));
    } else if (isActive(active, m_machineId) && !m_pathPickedByUser && m_path == fallbackPath) {
        // Reached when the machine was chosen before anything better than the fallback path was
        // known. A path the user picked is left alone, even if it is "/home/".
        const QString better = defaultPathOf(m_machineId);
        if (better != m_path)
            setChoice(m_machineId, better);
    }
    emit choiceChanged(); // the machine's name may have changed
}

void NewSessionModel::cycleAgent() {
    // The current modes are passed along with the new agent, and the result replaces all three.
    // Only the agent is saved here, not the modes.
    m_agent = nextAgent(m_agent);
    saveSetting(QStringLiteral("lastUsedAgent"), m_agent);
    const AgentModes modes = modesForNewAgent(m_agent, {m_permissionMode, m_modelMode, m_effortMode});
    m_permissionMode = modes.permissionMode;
    m_modelMode = modes.modelMode;
    m_effortMode = modes.effortMode;
    emit modesChanged();
}

void NewSessionModel::selectMachine(const QString& machineId) {
    if (!m_sync || !m_sync->storage().state().machines.contains(machineId))
        return;
    // The earlier pick belonged to the previous machine; clearing the flag lets followMachines()
    // improve the new default path.
    m_pathPickedByUser = false;
    setChoice(machineId, defaultPathOf(machineId));
}

void NewSessionModel::selectPath(const QString& path) {
    m_pathPickedByUser = true;
    setChoice(m_machineId, path);
}

QString NewSessionModel::machinePickerRoute() const {
    if (m_machineId.isEmpty())
        return QStringLiteral("/new/pick/machine");
    return QStringLiteral("/new/pick/machine?selectedId=") +
           QString::fromUtf8(QUrl::toPercentEncoding(m_machineId));
}

QString NewSessionModel::pathPickerRoute() const {
    if (m_machineId.isEmpty())
        return {};
    // Encoding keeps characters such as "&" or "=" in a value from splitting the query: "/home/a
    // b" becomes "%2Fhome%2Fa%20b".
    return QStringLiteral("/new/pick/path?machineId=") +
           QString::fromUtf8(QUrl::toPercentEncoding(m_machineId)) + QStringLiteral("&selectedPath=") +
           QString::fromUtf8(QUrl::toPercentEncoding(m_path));
}

QString NewSessionModel::joinRoute(const QString& link) const {
    // Surrounding whitespace from pasting is dropped first. Text that doesn't parse as a share
    // link gives an empty route, which callers have to check for.
    const std::optional<SessionShareLink> parsed = parseSessionShareLink(link.trimmed());
    if (!parsed)
        return {};
    return QStringLiteral("/session/join?t=") + QString::fromUtf8(QUrl::toPercentEncoding(parsed->token)) +
           QStringLiteral("&k=") + QString::fromUtf8(QUrl::toPercentEncoding(parsed->key));
}

QString NewSessionModel::shareLinkPlaceholder() const {
    return QString::fromUtf8(kShareLinkOrigin) + QStringLiteral("/session/join?t=\u2026#k=\u2026");
}

void NewSessionModel::setSending(bool sending) {
    if (sending == m_sending)
        return;
    m_sending = sending;
    emit sendingChanged();
}

void NewSessionModel::start() {
    // Blocks a second start while one is running. A QCoro task begins at once, so run() has
    // already set the flag when the call below returns.
    if (m_sending || !m_sync)
        return;
    if (m_machineId.isEmpty()) {
        emit alertRequested(t(QStringLiteral("common.error")),
                            t(QStringLiteral("newSession.noMachineSelected")));
        return;
    }
    if (m_path.trimmed().isEmpty()) {
        emit alertRequested(t(QStringLiteral("common.error")),
                            t(QStringLiteral("newSession.noPathSelected")));
        return;
    }
    run();
}

QCoro::Task<> NewSessionModel::run() {
    const auto life = m_life.token();
    Sync* sync = m_sync.data();
    const auto syncLife = sync->lifetime();
    setSending(true);
    // The choices are copied because the user can change them during the waits; the session gets
    // the values that were current at the start.
    const QString machineId = m_machineId;
    const QString chosenPath = m_path;
    const QString text = m_text;
    const QString agent = m_agent;
    const AgentModes modes{m_permissionMode, m_modelMode, m_effortMode};
    QString directory = chosenPath;

    // Both conditions count: a type of "worktree" with the experiments setting off starts in the
    // chosen folder itself.
    if (m_sessionType == u"worktree" && worktreeOffered()) {
        const QString branch = m_branchName.trimmed();
        const std::optional<QString> name = branch.isEmpty() ? std::nullopt : std::optional<QString>(branch);
        QCoro::Task<WorktreeResult> making = createWorktree(*sync, machineId, chosenPath, name);
        const WorktreeResult worktree = co_await std::move(making);
        co_await stayAlive(life);
        if (!worktree.success) {
            const QString error = worktree.error.value_or(QString());
            // One known error text has its own translation; others are inserted into the general
            // message, with "Unknown error" in place of an empty one.
            emit alertRequested(t(QStringLiteral("common.error")),
                                error == u"Not a Git repository"
                                    ? t(QStringLiteral("newSession.worktree.notGitRepo"))
                                    : t(QStringLiteral("newSession.worktree.failed"),
                                        {{QStringLiteral("error"),
                                          error.isEmpty() ? QStringLiteral("Unknown error") : error}}));
            setSending(false);
            co_return;
        }
        directory = worktree.worktreePath;
    }

    QString failure;
    try {
        const auto recent = parseRecentMachinePaths(
            sync->storage().state().settings.value(QStringLiteral("recentMachinePaths")));
        // Remembers the chosen folder, not the worktree made from it, so later defaults point to
        // the repository. This happens before the spawn and stays even if that fails.
        sync->applySettings(
            QJsonObject{{QStringLiteral("recentMachinePaths"),
                         recentMachinePathsJson(rememberMachinePath(recent, machineId, chosenPath))}});

        SpawnRequest request;
        request.machineId = machineId;
        request.directory = directory;
        request.approvedNewDirectoryCreation = true;
        request.agent = agent;
        QCoro::Task<QJsonObject> spawning = machineSpawnNewSession(*sync, request);
        const QJsonObject answer = co_await std::move(spawning);
        co_await stayAlive(life);
        const QString sessionId = answer.value(QStringLiteral("sessionId")).toString();
        // No session id means failure. A message in the answer is shown as it is; without one, the
        // throw leads to the general failure alert at the end.
        if (sessionId.isEmpty()) {
            const QString message = answer.value(QStringLiteral("errorMessage")).toString();
            if (!message.isEmpty()) {
                emit alertRequested(t(QStringLiteral("common.error")), message);
                setSending(false);
                co_return;
            }
            throw std::runtime_error("Session spawning failed - no session ID returned.");
        }

        const QString taskId = m_handOver.value(QStringLiteral("taskId")).toString();
        const QString taskTitle = m_handOver.value(QStringLiteral("taskTitle")).toString();
        // The task is linked only when the handed-over data has both its id and its title.
        if (!taskId.isEmpty() && !taskTitle.isEmpty())
            linkTaskToSession(
                taskId, sessionId, taskTitle,
                taskLinkTitle(m_handOver.value(QStringLiteral("prompt")).toString(), taskTitle));

        // The order matters: the session list is refreshed first so the store can learn of the new
        // session, then the modes are set, and only then is the prompt sent.
        co_await whileAlive(syncLife, sync->refreshSessions());
        co_await stayAlive(life);
        Storage& storage = sync->storage();
        storage.updateSessionPermissionMode(sessionId, modes.permissionMode);
        storage.updateSessionModelMode(sessionId, modes.modelMode);
        storage.updateSessionEffortMode(sessionId, modes.effortMode);
        co_await whileAlive(syncLife, sync->sendMessage(sessionId, text));
        co_await stayAlive(life);
        // Cleared before the signal, so a handler of sessionStarted already sees the model as
        // idle.
        setSending(false);
        emit sessionStarted(sessionId);
        co_return;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // Reached only through the catch above, since the other ways out of the try block return
    // early. Clearing the flag allows another try with the choices kept.
    emit alertRequested(t(QStringLiteral("common.error")), startFailureMessage(failure));
    setSending(false);
}

} // namespace tandry
