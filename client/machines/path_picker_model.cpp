/*
 * Keeps the folder list of a typed path in step with the input, the machine and the store. A
 * change of the input's parent part starts a single-shot timer; when it fires, list() asks the
 * lister if one is set, else the sync engine, and keeps the answer only while the machine and the
 * parent are still the ones it asked for. Typing within one parent asks for nothing, because
 * folders() filters the kept entries again on each read. The home, recent and suggested folders
 * are read from the store at each call, so store signals are simply passed on as storeChanged.
 */
#include "machines/path_picker_model.h"

#include "machines/directory_lister.h"
#include "machines/path_picker.h"
#include "store/session_helpers.h"
#include "store/storage.h"
#include "sync/operations.h"
#include "sync/sync.h"

#include <algorithm>

namespace tandry {

QStringList recentPathsFor(const QString& machineId, const QList<RecentMachinePath>& recent,
                           const QHash<QString, Session>& sessions) {
    QStringList paths;
    // Only the machine's first entry counts; later entries for the same machine are skipped.
    for (const RecentMachinePath& entry : recent) {
        if (entry.machineId == machineId) {
            paths << entry.path;
            break;
        }
    }
    for (const QString& folder : sessionFoldersOnMachine(machineId, sessions)) {
        if (!paths.contains(folder))
            paths << folder;
    }
    return paths;
}

PathPickerModel::PathPickerModel(QObject* parent)
    : QObject(parent) {
    // Each start() begins the wait again, so a burst of parent changes ends in one listing, for
    // the last parent.
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(150);
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        // Listed already, or on its way: a listing that failed or was dropped as stale is asked for again.
        if ((m_listed && m_pendingParent == m_listedParent) || m_inFlight.contains(m_pendingParent))
            return;
        list(m_pendingParent);
    });
}

PathPickerModel::~PathPickerModel() {
    // A list() that is still waiting took a token of this life and hands it to stayAlive before it
    // touches a member again.
    m_life.end();
}

void PathPickerModel::setSync(Sync* engine) {
    if (engine == m_sync)
        return;
    // Without this the former engine's store would go on emitting storeChanged here.
    for (const auto& connection : m_storeConnections)
        disconnect(connection);
    m_storeConnections.clear();
    m_sync = engine;
    if (m_sync) {
        const Storage* storage = &m_sync->storage();
        m_storeConnections
            << connect(storage, &Storage::machinesChanged, this, &PathPickerModel::storeChanged)
            << connect(storage, &Storage::sessionsChanged, this, &PathPickerModel::storeChanged)
            << connect(storage, &Storage::settingsChanged, this, &PathPickerModel::storeChanged);
    }
    emit inputsChanged();
    emit storeChanged();
    // list() gives up when there is neither a lister nor an engine, so a parent typed earlier may
    // still be unlisted. If it is already listed, the timeout does nothing.
    m_debounce.start();
}

QObject* PathPickerModel::listerObject() const {
    return m_lister.data();
}

void PathPickerModel::setListerObject(QObject* lister) {
    // An object of another type becomes null here, and list() then falls back to the engine.
    m_lister = qobject_cast<DirectoryLister*>(lister);
    emit inputsChanged();
}

void PathPickerModel::setMachineId(const QString& id) {
    if (id == m_machineId)
        return;
    m_machineId = id;
    m_inFlight.clear(); // what is still on its way is for the other machine, and is dropped
    // The kept entries belong to the former machine. Clearing this flag hides them at once and
    // makes the timer ask again even though the parent is the same.
    m_listed = false;
    m_entries = {};
    emit inputsChanged();
    emit storeChanged();
    emit listingChanged();
    m_debounce.start();
}

void PathPickerModel::setInput(const QString& input) {
    if (input == m_input)
        return;
    m_input = input;
    const QString parent = splitPathInput(input).parent;
    // From "/srv/a" to "/srv/ap" the parent stays "/srv" and the timer is left alone; "/srv/ap/"
    // makes it "/srv/ap" and starts the wait.
    if (parent != m_pendingParent) {
        m_pendingParent = parent;
        m_debounce.start(); // 150 ms after the parent last changed
    }
    emit inputChanged();
    // No new listing has come, but folders() and foldersShown() also depend on the input.
    emit listingChanged();
}

void PathPickerModel::setDebounceMs(int ms) {
    m_debounce.setInterval(ms);
    emit inputsChanged();
}

bool PathPickerModel::machineKnown() const {
    if (!m_sync || m_machineId.isEmpty())
        return false;
    const auto active = m_sync->storage().allMachines();
    return std::any_of(active.begin(), active.end(), [this](const QJsonObject& machine) {
        return machine.value(QStringLiteral("id")).toString() == m_machineId;
    });
}

QString PathPickerModel::parentFolder() const {
    return splitPathInput(m_input).parent;
}

bool PathPickerModel::foldersShown() const {
    // The flag tells a listing of the empty parent from no listing at all: at the start both
    // parents are empty and would compare equal.
    return m_listed && m_listedParent == parentFolder();
}

QStringList PathPickerModel::folders() const {
    return foldersShown() ? folderSuggestions(m_entries, splitPathInput(m_input).partial) : QStringList();
}

QString PathPickerModel::homeDir() const {
    if (!m_sync)
        return {};
    // An unknown machine or absent metadata falls through the default values to an empty string,
    // which the path helpers take as "home not known".
    return m_sync->storage()
        .state()
        .machines.value(m_machineId)
        .value(QStringLiteral("metadata"))
        .toObject()
        .value(QStringLiteral("homeDir"))
        .toString();
}

QStringList PathPickerModel::recentPaths() const {
    if (!m_sync)
        return {};
    const StoreState& state = m_sync->storage().state();
    return recentPathsFor(m_machineId,
                          parseRecentMachinePaths(state.settings.value(QStringLiteral("recentMachinePaths"))),
                          state.sessions);
}

QString PathPickerModel::displayPath(const QString& path) const {
    return formatPathRelativeToHome(path, homeDir());
}

QStringList PathPickerModel::suggestedPaths() const {
    return tandry::suggestedPaths(homeDir());
}

QString PathPickerModel::listedFolderLabel() const {
    return folderToList(m_listedParent, homeDir());
}

QString PathPickerModel::inputFor(const QString& folderName) const {
    return inputForSuggestion(parentFolder(), folderName, homeDir());
}

QString PathPickerModel::confirmedPath() const {
    return tandry::confirmedPath(m_input, homeDir());
}

// Taken by value because the coroutine outlives the call, and m_pendingParent can change while it
// waits.
QCoro::Task<> PathPickerModel::list(QString parent) {
    if (m_machineId.isEmpty() || (!m_lister && !m_sync))
        co_return;
    const auto life = m_life.token();
    const QString machineId = m_machineId;
    // Noted before the wait, so that a timeout in the meantime does not ask for the same parent
    // twice.
    m_inFlight << parent;
    ++m_listings;
    QJsonObject answer;
    if (m_lister) {
        QCoro::Task<QJsonObject> call = m_lister->listDirectory(machineId, folderToList(parent, homeDir()));
        answer = co_await std::move(call);
    } else {
        // The engine may go away during the wait, so the call is tied to its lifetime.
        const auto syncLife = m_sync->lifetime();
        QCoro::Task<QJsonObject> call =
            machineListDirectory(*m_sync, machineId, folderToList(parent, homeDir()));
        answer = co_await whileAlive(syncLife, std::move(call));
    }
    co_await stayAlive(life);
    // A machine change has emptied the list, and it may by now hold the same parent for the new
    // machine; that entry must stay.
    if (machineId == m_machineId)
        m_inFlight.removeOne(parent);
    // A failed listing, or one that ends after the parent changed again, changes nothing.
    if (!answer.value(QStringLiteral("success")).toBool() || parentFolder() != parent ||
        machineId != m_machineId)
        co_return;
    m_entries = answer.value(QStringLiteral("entries")).toArray();
    m_listedParent = parent;
    m_listed = true;
    emit listingChanged();
}

} // namespace tandry
