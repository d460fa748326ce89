#include "sync/settings_writer.h"

#include "connection/http.h"
#include "encryption/encryption.h"
#include "store/persistence.h"
#include "store/storage.h"
#include "sync/engine_requests.h"
#include "sync/sync.h"
#include "sync/timing.h"

#include <stdexcept>

namespace tandry {

namespace {
constexpr int kSettingsRereadDelayMs = 1000;
constexpr int kSettingsWriteAttempts = 5;
} // namespace

SettingsWriter::SettingsWriter(Sync& sync, Persistence* persistence, std::function<void(const QString&)> log)
    : m_sync(sync)
    , m_persistence(persistence)
    , m_log(std::move(log)) {
    if (m_persistence)
        m_pending = m_persistence->loadPendingSettings();
}

Settings SettingsWriter::openSettings(const QJsonValue& sealed) const {
    if (!sealed.isString())
        return settingsDefaults();
    const auto opened = m_sync.encryption()->decryptRaw(sealed.toString());
    return opened ? settingsParse(*opened) : settingsDefaults();
}

QCoro::Task<> SettingsWriter::sync() {
    if (!m_sync.credentials())
        co_return;
    bool conflicted = false;
    const quint64 changesAtStart = m_changes;
    if (!m_pending.isEmpty()) {
        const StoreState& state = m_sync.storage().state();
        Settings base = state.settings;
        double version = state.settingsVersion.value_or(0);
        for (int attempt = 1;; ++attempt) {
            const Settings merged = tandry::applySettings(base, m_pending);
            const QJsonObject request{{"settings", m_sync.encryption()->encryptRaw(merged.fields)},
                                      {"expectedVersion", version}};
            const HttpResponse response =
                co_await engineSend(m_sync, "POST", QString::fromUtf8("/v1/account/settings"), request);
            const QJsonObject answer = response.json().value_or(QJsonValue()).toObject();
            if (answer.value("success").toBool())
                break;
            const QString error = answer.value("error").toString();
            if (error != u"version-mismatch")
                throw std::runtime_error(("Failed to sync settings: " + error).toStdString());
            // Someone else wrote first: their copy at their version is what the change is laid over next
            // (the store keeps a newer version of its own, so it cannot be the base).
            base = openSettings(answer.value("currentSettings"));
            version = answer.value("currentVersion").toDouble();
            m_sync.storage().applySettings(base, version);
            m_sync.storage().applySettingsLocal(m_pending);
            if (attempt == kSettingsWriteAttempts) {
                // The change stays pending (and saved) for the next settings run; the loop must end so the
                // start-up that waits on it does.
                conflicted = true;
                m_log(QString::fromUtf8(
                    "⚙️ Settings keep changing elsewhere; the local change waits for the "
                    "next sync"));
                break;
            }
            m_log(QString::fromUtf8("⚙️ Settings changed elsewhere; writing the local change again"));
            co_await waitOn(&m_sync.scheduler(), kSettingsRereadDelayMs, m_sync.lifetime());
        }
    }
    const HttpResponse response = co_await engineGet(m_sync, QString::fromUtf8("/v1/account/settings"));
    if (!response.ok())
        throw std::runtime_error("Failed to fetch settings: " + std::to_string(response.status));
    const QJsonObject body = response.json().value_or(QJsonValue()).toObject();
    m_sync.storage().applySettings(openSettings(body.value("settings")),
                                   body.value("settingsVersion").toDouble());
    // The user still sees their change: one the server refused, or one made after this run wrote (the run it
    // owes writes that one).
    if (conflicted || m_changes != changesAtStart)
        m_sync.storage().applySettingsLocal(m_pending);
}

void SettingsWriter::apply(const QJsonObject& delta) {
    m_sync.storage().applySettingsLocal(delta);
    ++m_changes;
    for (auto it = delta.begin(); it != delta.end(); ++it)
        m_pending.insert(it.key(), it.value());
    if (m_persistence)
        m_persistence->savePendingSettings(m_pending);
    m_sync.settingsSync().invalidate();
}

} // namespace tandry
