/*
 * Feeds the screen of one machine and carries out its actions: starting a session, stopping the
 * daemon, renaming and refreshing. The store is the source: reload() copies the machine, its
 * folders and its latest sessions into members, and the getters format those copies when asked.
 * Each action is a pair, a plain method that checks the guards and a coroutine that does the work,
 * with a busy flag turning away a second call meanwhile. Results go out as signals. After a wait a
 * coroutine passes stayAlive before it touches a member again, since the model may be gone by
 * then.
 */
#include "machines/machine_screen_model.h"

#include "machines/machine_status.h"
#include "machines/session_start.h"
#include "store/session_helpers.h"
#include "store/storage.h"
#include "sync/operations.h"
#include "sync/sync.h"
#include "text/translations.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>

namespace tandry {

namespace {

constexpr int previousSessionCount = 5;

// A translation that comes back equal to its key is taken as missing, and the English fallback
// becomes the label.
QVariantMap detail(const QString& key, const QString& fallback, const QString& value, bool mono = false,
                   int size = 0) {
    const QString label = t(key);
    return {{QStringLiteral("key"), key},
            {QStringLiteral("label"), label == key ? fallback : label},
            {QStringLiteral("value"), value},
            {QStringLiteral("mono"), mono},
            {QStringLiteral("size"), size}};
}

// JSON numbers are doubles; going through qint64 prints 8080 as "8080" with no fraction or
// exponent, and cuts 3.9 to "3". Null, missing, boolean and object values give an empty string.
QString textOf(const QJsonValue& value) {
    if (value.isDouble())
        return QString::number(qint64(value.toDouble()));
    return value.toString();
}

// Takes milliseconds since the Unix epoch and shows them in the local time zone, in the short
// format of the default locale.
QString localDateTime(double ms) {
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(qint64(ms)), QLocale::ShortFormat);
}

} // namespace

MachineScreenModel::MachineScreenModel(QObject* parent)
    : QObject(parent) {
}

MachineScreenModel::~MachineScreenModel() {
    // Ends the lifetime whose tokens the coroutines hold, so one still waiting can tell at
    // stayAlive that the model is gone.
    m_life.end();
}

void MachineScreenModel::setSync(Sync* engine) {
    if (engine == m_sync)
        return;
    for (const auto& connection : m_storeConnections)
        disconnect(connection);
    // The list must be emptied along with the disconnects, or handles of former engines would pile
    // up in it.
    m_storeConnections.clear();
    m_sync = engine;
    // A socket change needs no reload, because online() and statusText() ask the store for the
    // channel state on every call; announcing machineChanged is enough.
    if (m_sync) {
        // Machines and sessions only: message traffic does not rebuild the screen.
        m_storeConnections << connect(&m_sync->storage(), &Storage::machinesChanged, this,
                                      &MachineScreenModel::reload)
                           << connect(&m_sync->storage(), &Storage::sessionsChanged, this,
                                      &MachineScreenModel::reload)
                           << connect(&m_sync->storage(), &Storage::socketStatusChanged, this,
                                      &MachineScreenModel::machineChanged);
    }
    emit inputsChanged();
    reload();
}

void MachineScreenModel::setMachineId(const QString& id) {
    if (id == m_machineId)
        return;
    m_machineId = id;
    // Listeners to inputsChanged still find the former machine's data; the new data is announced
    // by the signals at the end of reload.
    emit inputsChanged();
    reload();
}

// Clears first and fills only what the store has, so a machine that was removed, an empty id or no
// engine leaves an empty screen rather than old values. Both signals go out in each case.
void MachineScreenModel::reload() {
    m_machine.reset();
    m_folders.clear();
    m_previous.clear();
    if (m_sync && !m_machineId.isEmpty()) {
        const StoreState& state = m_sync->storage().state();
        const auto it = state.machines.constFind(m_machineId);
        if (it != state.machines.constEnd())
            m_machine = it.value();
        m_folders = tandry::knownFolders(m_machineId, state.sessions);

        // These pointers lead into the store's hash and are used only within this call; m_previous
        // receives finished texts, so later store changes cannot leave it dangling.
        std::vector<const Session*> sessions;
        for (const Session& session : state.sessions) {
            if (session.metadataText(QStringLiteral("machineId")) == m_machineId)
                sessions.push_back(&session);
        }
        // Newest update first. The hash has no fixed order, so equal times are settled by id: c at
        // 5 and b and a at 9 give a, b, c. There is no fallback to the creation time here, unlike
        // in sessionFoldersOnMachine.
        std::stable_sort(sessions.begin(), sessions.end(), [](const Session* a, const Session* b) {
            return a->updatedAt() != b->updatedAt() ? a->updatedAt() > b->updatedAt() : a->id() < b->id();
        });
        for (size_t i = 0; i < sessions.size() && i < size_t(previousSessionCount); ++i)
            m_previous.append(QVariantMap{{QStringLiteral("id"), sessions[i]->id()},
                                          {QStringLiteral("title"), getSessionName(*sessions[i])},
                                          {QStringLiteral("subtitle"), getSessionSubtitle(*sessions[i])}});
    }
    emit machineChanged();
    emit foldersChanged();
}

QJsonObject MachineScreenModel::metadata() const {
    return m_machine ? m_machine->value(QStringLiteral("metadata")).toObject() : QJsonObject();
}

QString MachineScreenModel::title() const {
    return m_machine ? machineTitle(*m_machine) : QString();
}

bool MachineScreenModel::online() const {
    // Without an engine the channel counts as up, so the answer then rests on m_machine alone.
    // statusText passes the same arguments, which keeps the two in agreement.
    return machinePresence(m_machine, !m_sync || !m_sync->storage().isChannelDown()).online;
}

QString MachineScreenModel::statusText() const {
    return t(machinePresence(m_machine, !m_sync || !m_sync->storage().isChannelDown()).statusKey);
}

QString MachineScreenModel::daemonStatus() const {
    return tandry::daemonStatus(m_machine);
}

QString MachineScreenModel::displayName() const {
    return metadata().value(QStringLiteral("displayName")).toString();
}

QString MachineScreenModel::host() const {
    return metadata().value(QStringLiteral("host")).toString();
}

QString MachineScreenModel::homeDir() const {
    return metadata().value(QStringLiteral("homeDir")).toString();
}

QVariantList MachineScreenModel::daemonDetails() const {
    QVariantList rows;
    if (!m_machine)
        return rows;
    const QJsonObject state = m_machine->value(QStringLiteral("daemonState")).toObject();
    // Present means given: a daemon that reported null for a field has no row for it.
    const auto given = [&state](const char* field) {
        const QJsonValue value = state.value(QLatin1String(field));
        return !value.isNull() && !value.isUndefined();
    };
    if (given("pid"))
        rows << detail(QStringLiteral("machine.lastKnownPid"), QStringLiteral("Last Known PID"),
                       textOf(state.value(QStringLiteral("pid"))), true, 13);
    if (given("httpPort"))
        rows << detail(QStringLiteral("machine.lastKnownHttpPort"), QStringLiteral("Last Known HTTP Port"),
                       textOf(state.value(QStringLiteral("httpPort"))), true, 13);
    if (state.value(QStringLiteral("startTime")).isDouble())
        rows << detail(QStringLiteral("machine.startedAt"), QStringLiteral("Started At"),
                       localDateTime(state.value(QStringLiteral("startTime")).toDouble()));
    if (given("startedWithCliVersion"))
        rows << detail(QStringLiteral("machine.cliVersion"), QStringLiteral("CLI Version"),
                       textOf(state.value(QStringLiteral("startedWithCliVersion"))), true, 13);
    // This row is shown even when the version is missing; its value is then empty.
    rows << detail(QStringLiteral("machine.daemonStateVersion"), QStringLiteral("Daemon State Version"),
                   textOf(m_machine->value(QStringLiteral("daemonStateVersion"))));
    return rows;
}

QVariantList MachineScreenModel::machineDetails() const {
    QVariantList rows;
    if (!m_machine)
        return rows;
    const QJsonObject meta = metadata();
    const QString hostName = host();
    // The host row is never blank: a machine that reported no host shows its id there too.
    rows << detail(QStringLiteral("machine.host"), QStringLiteral("Host"),
                   hostName.isEmpty() ? m_machineId : hostName);
    rows << detail(QStringLiteral("machine.machineId"), QStringLiteral("Machine ID"), m_machineId, true, 12);
    const struct {
        const char* field;
        const char* key;
        const char* fallback;
        bool mono;
    } optional[] = {{"username", "machine.username", "Username", false},
                    {"homeDir", "machine.homeDirectory", "Home Directory", true},
                    {"platform", "machine.platform", "Platform", false},
                    {"arch", "machine.architecture", "Architecture", false}};
    // Fields that are missing or empty get no row. Monospaced values are given size 13 and the
    // others 0, as in detail's default.
    for (const auto& row : optional) {
        const QString value = textOf(meta.value(QLatin1String(row.field)));
        if (!value.isEmpty())
            rows << detail(QLatin1String(row.key), QLatin1String(row.fallback), value, row.mono,
                           row.mono ? 13 : 0);
    }
    // A missing activeAt reads as 0 and is shown as never seen.
    const double seen = m_machine->value(QStringLiteral("activeAt")).toDouble();
    rows << detail(QStringLiteral("machine.lastSeen"), QStringLiteral("Last Seen"),
                   seen > 0 ? localDateTime(seen) : t(QStringLiteral("machine.never")));
    rows << detail(QStringLiteral("machine.metadataVersion"), QStringLiteral("Metadata Version"),
                   textOf(m_machine->value(QStringLiteral("metadataVersion"))));
    return rows;
}

QStringList MachineScreenModel::shownFolders() const {
    QStringList shown;
    const QString home = homeDir();
    // The list is cut to the collapsed or expanded part on the full paths; only then is each one
    // shortened against the home folder. folderToggleText makes the same call, so its text fits
    // the folders shown.
    for (const QString& folder : knownFolderList(m_folders, m_expanded).shown)
        shown << formatPathRelativeToHome(folder, home);
    return shown;
}

QString MachineScreenModel::folderToggleText() const {
    return knownFolderList(m_folders, m_expanded).toggleText;
}

void MachineScreenModel::setExpanded(bool expanded) {
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    emit foldersChanged();
}

QVariantList MachineScreenModel::previousSessions() const {
    return m_previous;
}

void MachineScreenModel::launch(const QString& input, bool approved) {
    // Starting needs the machine to be online. The m_spawning check makes a second press during a
    // start do nothing; QCoro tasks begin running at once, so the flag is set before this method
    // returns.
    if (!m_sync || !m_machine || m_spawning || !online())
        return;
    runLaunch(input, approved);
}

// The input is taken by value because the coroutine outlives launch's call, and a reference could
// dangle after the first wait.
QCoro::Task<> MachineScreenModel::runLaunch(QString input, bool approved) {
    const auto life = m_life.token();
    const QString typed = input.trimmed();
    // Blank input means the home folder: "   " trims to nothing and becomes "~", which is resolved
    // against homeDir() below.
    const QString folder = typed.isEmpty() ? QStringLiteral("~") : typed;
    m_spawning = true;
    emit busyChanged();
    SpawnRequest request;
    request.machineId = m_machineId;
    request.directory = resolveAbsolutePath(folder, homeDir());
    request.approvedNewDirectoryCreation = approved;
    QCoro::Task<QJsonObject> spawning = machineSpawnNewSession(*m_sync, request);
    const QJsonObject answer = co_await std::move(spawning);
    co_await stayAlive(life);
    // Cleared before the outcome is announced, so that a slot answering directoryApprovalRequested
    // can call launch again with approval straight away; with the flag still set that call would
    // be ignored.
    m_spawning = false;
    emit busyChanged();
    const LaunchOutcome outcome = launchOutcome(answer);
    switch (outcome.kind) {
    case LaunchOutcome::OpenSession:
        emit sessionOpened(outcome.value);
        break;
    case LaunchOutcome::ApproveDirectory:
        emit directoryApprovalRequested(outcome.value);
        break;
    case LaunchOutcome::Alert:
        emit alertRequested(t(QStringLiteral("common.error")), outcome.value);
        break;
    }
}

void MachineScreenModel::stopDaemon() {
    // Unlike launch this does not ask for online(); only a daemon already reported as stopped is
    // left alone.
    if (!m_sync || !m_machine || m_stopping || daemonStatus() == u"stopped")
        return;
    runStop();
}

QCoro::Task<> MachineScreenModel::runStop() {
    const auto life = m_life.token();
    Sync* sync = m_sync.data();
    const auto syncLife = sync->lifetime();
    m_stopping = true;
    emit busyChanged();
    // The outcome is kept in locals, which live in the coroutine's frame, so nothing in the try
    // block or the handler touches the model before stayAlive has passed.
    bool stopped = false;
    QString message;
    try {
        QCoro::Task<QJsonValue> stopping = machineStopDaemon(*sync, m_machineId);
        const QJsonValue answer = co_await std::move(stopping);
        message = answer.toObject().value(QStringLiteral("message")).toString();
        // Reached only when the call did not throw. An answer without a message still counts as
        // stopped and gives an alert with empty text.
        stopped = true;
    } catch (const std::exception&) {
    }
    co_await stayAlive(life);
    if (stopped) {
        emit alertRequested(QStringLiteral("Daemon Stopped"), message);
        co_await whileAlive(syncLife, sync->refreshMachines());
        co_await stayAlive(life);
    } else {
        emit alertRequested(t(QStringLiteral("common.error")),
                            QStringLiteral("Failed to stop daemon. It may not be running."));
    }
    // Cleared last, after the alert and the refresh, so another stop cannot begin while the
    // machine's state is still being fetched.
    m_stopping = false;
    emit busyChanged();
}

void MachineScreenModel::rename(const QString& typed) {
    if (!m_sync || !m_machine || m_renaming)
        return;
    runRename(typed);
}

// Relies on rename having checked m_sync and m_machine: both are dereferenced before the first
// wait.
QCoro::Task<> MachineScreenModel::runRename(QString typed) {
    const auto life = m_life.token();
    Sync* sync = m_sync.data();
    const auto syncLife = sync->lifetime();
    m_renaming = true;
    emit busyChanged();
    // Metadata and version are read together before the wait, so they describe the same state of
    // the machine; a reload during the write may replace m_machine.
    const QJsonObject renamed = renamedMachineMetadata(metadata(), typed);
    const double version = m_machine->value(QStringLiteral("metadataVersion")).toDouble();
    QString failure;
    bool ok = false;
    try {
        QCoro::Task<MachineMetadataUpdate> writing =
            machineUpdateMetadata(*sync, m_machineId, renamed, version);
        co_await std::move(writing);
        ok = true;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    co_await stayAlive(life);
    if (ok) {
        emit alertRequested(t(QStringLiteral("common.success")),
                            QStringLiteral("Machine renamed successfully"));
    } else {
        // The error's own text is shown when there is one, the general sentence otherwise.
        emit alertRequested(t(QStringLiteral("common.error")),
                            failure.isEmpty() ? QStringLiteral("Failed to rename machine") : failure);
        // Only a failed rename fetches the machines again, so a retry starts from the current
        // metadata and version.
        co_await whileAlive(syncLife, sync->refreshMachines());
        co_await stayAlive(life);
    }
    m_renaming = false;
    emit busyChanged();
}

void MachineScreenModel::refresh() {
    // Needs an engine but no known machine, so a refresh can also be asked for while the screen is
    // still empty.
    if (!m_sync || m_refreshing)
        return;
    runRefresh();
}

// Shows no alert of its own; m_refreshing spans the whole fetch, and busyChanged marks both of its
// ends.
QCoro::Task<> MachineScreenModel::runRefresh() {
    const auto life = m_life.token();
    Sync* sync = m_sync.data();
    m_refreshing = true;
    emit busyChanged();
    co_await whileAlive(sync->lifetime(), sync->refreshMachines());
    co_await stayAlive(life);
    m_refreshing = false;
    emit busyChanged();
}

} // namespace tandry
