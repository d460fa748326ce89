#include "machines_fixture.h"

#include <QCoroSignal>
#include <QDir>
#include <QJsonArray>
#include <QTest>

namespace tandry::testing {

// The path is taken by value because it is compared after each wait, when the caller's string may
// be gone.
QCoro::Task<QJsonObject> ManualLister::listDirectory(QString, QString path) {
    m_requests << path;
    emit requestsChanged();
    // Every waiting call hears each resolved signal and goes on waiting unless the path is its
    // own. Listings can therefore finish in any order, and two calls for one path finish together
    // with the same answer.
    for (;;) {
        const auto [done, answer] = co_await qCoro(this, &ManualLister::resolved);
        if (done == path)
            co_return answer;
    }
}

void ManualLister::resolve(const QString& path, const QStringList& folders, bool ok) {
    QJsonArray entries;
    for (const QString& name : folders)
        entries.append(QJsonObject{{"name", name}, {"type", "directory"}});
    // A plain file in each successful listing, which folderSuggestions has to leave out.
    entries.append(QJsonObject{{"name", "notes.txt"}, {"type", "file"}});
    emit resolved(path, ok ? QJsonObject{{"success", true}, {"entries", entries}}
                           : QJsonObject{{"success", false}, {"error", "Permission denied"}});
}

MachinesFixture::MachinesFixture() {
    if (!m_client)
        return;
    const QJsonObject first =
        m_client
            ->control("POST", "/machines", QJsonObject{{"metadata", QJsonObject{{"host", "atlas.local"}}}})
            .toObject();
    m_machineId = first.value("id").toString();
    m_home = first.value("root").toString();
    m_secondMachineId = m_client
                            ->control("POST", "/machines",
                                      QJsonObject{{"metadata", QJsonObject{{"host", "build-server"},
                                                                           {"displayName", "Build Server"}}}})
                            .toObject()
                            .value("id")
                            .toString();
    m_offlineMachineId =
        m_client
            ->control("POST", "/machines",
                      QJsonObject{{"active", false}, {"metadata", QJsonObject{{"host", "old-laptop"}}}})
            .toObject()
            .value("id")
            .toString();
    for (const char* folder : {"api", "web", "docs", "infra", "mobile", "scripts", "tools"})
        m_client->control(
            "POST", "/sessions",
            QJsonObject{{"machineId", m_machineId}, {"folder", QStringLiteral("projects/") + folder}});
    // Comes after all the posts, so the machines and sessions are already created when the client
    // connects.
    m_ready = m_client->restoreConnected();
}

MachinesFixture::~MachinesFixture() = default;

void MachinesFixture::enableExperiments() {
    if (m_client)
        m_client->sync->applySettings(QJsonObject{{"experiments", true}});
}

void MachinesFixture::reportChannel(const QString& status) {
    if (m_client)
        m_client->storage->setSocketStatus(status);
}

bool MachinesFixture::addNamedSession(const QString& text) {
    const QString id =
        m_client
            ->control("POST", "/sessions",
                      QJsonObject{{"machineId", m_machineId},
                                  {"folder", "projects/named"},
                                  {"metadata",
                                   QJsonObject{{"path", QDir(m_home).filePath(text)},
                                               {"summary", QJsonObject{{"text", text}, {"updatedAt", 1}}}}}})
            .toObject()
            .value("id")
            .toString();
    // The server's reply can come before the session reaches the store, so this waits up to 20
    // seconds while events are processed. An empty id returns false without waiting.
    return !id.isEmpty() && QTest::qWaitFor([&] { return m_client->storage->session(id) != nullptr; }, 20000);
}

bool MachinesFixture::hasSessionIn(const QString& folder) {
    // Sessions are compared by full path: with the home "/h", "projects/api" is looked up as
    // "/h/projects/api".
    const QString wanted = QDir(m_home).filePath(folder);
    for (const QJsonValue& session : companionSessions()) {
        if (session.toObject().value("path").toString() == wanted)
            return true;
    }
    return false;
}

} // namespace tandry::testing
