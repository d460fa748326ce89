#pragma once

#include "frame/changelog.h"
#include "route_recorder.h"
#include "standin_screen_fixture.h"
#include "store/key_value_store.h"

#include <QTemporaryDir>
#include <memory>

namespace tandry::testing {

// The application root as the settings screens see it (`client.sync`, `client.storage`, `client.navigator`,
// `client.customServer`, `client.signOut()`), signed in to a stand-in account with a profile, two connected
// services (one of them unknown to this client), two machines and a week of usage.
class SettingsFixture : public StandInScreenFixture {
    Q_OBJECT
    Q_PROPERTY(QObject* storage READ storage CONSTANT)
    Q_PROPERTY(QObject* navigator READ navigator CONSTANT)
    Q_PROPERTY(QString customServer MEMBER m_customServer NOTIFY changed)
    Q_PROPERTY(int signOuts MEMBER m_signOuts NOTIFY changed)
    Q_PROPERTY(int reloads MEMBER m_reloads NOTIFY changed)
    Q_PROPERTY(QString signOutLoss MEMBER m_signOutLoss NOTIFY changed)
    Q_PROPERTY(QObject* changelog READ changelog NOTIFY changed)

public:
    SettingsFixture();
    QObject* storage() const;
    QObject* navigator() { return &m_routes; }
    Q_INVOKABLE void signOut() {
        ++m_signOuts;
        emit changed();
    }
    Q_INVOKABLE QString signOutWarning() const { return m_signOutLoss; }
    Q_INVOKABLE void reload() {
        ++m_reloads;
        emit changed();
    }
    // Turns the synced `experiments` setting on or off and waits until the store has it.
    Q_INVOKABLE void setExperiments(bool on);
    QObject* changelog() { return m_changelog.get(); }
    // Release notes of which this device has seen version 1 of 2 (`behind`), or none unread.
    Q_INVOKABLE void setBehindOnNotes(bool behind);
    Q_INVOKABLE void resetCounts() {
        m_signOuts = m_reloads = 0;
        emit changed();
    }

signals:
    void changed();

private:
    void registerService(const QString& service);
    RouteRecorder m_routes;
    QTemporaryDir m_notesDir;
    KeyValueStore m_notesStore{m_notesDir.path(), QStringLiteral("default")};
    std::unique_ptr<frame::Changelog> m_changelog;
    QString m_customServer = QStringLiteral("selfhosted.example:4443");
    int m_signOuts = 0;
    QString m_signOutLoss;
    int m_reloads = 0;
};

} // namespace tandry::testing
