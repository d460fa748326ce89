#pragma once

#include "store/settings.h"

#include <QCoroTask>
#include <QJsonObject>
#include <functional>

namespace tandry {

class Persistence;
class Sync;

// The account's settings: the user's changes wait (saved locally) until a settings run writes them over the
// server's copy, merging onto someone else's newer copy when the server answers `version-mismatch`; each run
// ends by reading the settings back.
class SettingsWriter {
public:
    SettingsWriter(Sync& sync, Persistence* persistence, std::function<void(const QString&)> log);

    // The settings runner's work.
    QCoro::Task<> sync();
    // A local change: shown at once, written by the next run.
    void apply(const QJsonObject& delta);
    const QJsonObject& pending() const { return m_pending; }

private:
    Settings openSettings(const QJsonValue& sealed) const;

    Sync& m_sync;
    Persistence* m_persistence;
    std::function<void(const QString&)> m_log;
    QJsonObject m_pending;
    quint64 m_changes = 0; // counts local changes, so a run sees those made while it waited
};

} // namespace tandry
