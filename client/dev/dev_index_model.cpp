/*
 * Answers each property by reading the app identity or the attached engine's storage at that
 * moment, so no reading is cached. The single changed signal tells bindings to ask again; it is
 * fired by the timer, by an engine swap and by two storage signals. Without an engine the
 * engine-backed getters fall back to empty or default values.
 */
#include "dev/dev_index_model.h"

#include "dev/app_identity.h"
#include "dev/dev_texts.h"
#include "store/storage.h"
#include "sync/sync.h"

#include <QDateTime>

namespace tandry {

DevIndexModel::DevIndexModel(QObject* parent)
    : QObject(parent) {
    // The tick matters even when nothing else happens: "12s ago" becomes "13s ago" only if the
    // binding reads it again.
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &DevIndexModel::changed);
    m_tick.start();
}

void DevIndexModel::setSync(Sync* engine) {
    if (engine == m_sync)
        return;
    // The old engine's connections go first, or its storage would keep firing changed for a model
    // that no longer shows it.
    for (const auto& connection : std::as_const(m_watch))
        disconnect(connection);
    m_watch.clear();
    m_sync = engine;
    if (m_sync) {
        m_watch << connect(&m_sync->storage(), &Storage::socketStatusChanged, this, &DevIndexModel::changed);
        m_watch << connect(&m_sync->storage(), &Storage::localSettingsChanged, this, &DevIndexModel::changed);
    }
    emit changed();
}

QString DevIndexModel::version() const {
    const QString version = appIdentity().version;
    return version.isEmpty() ? QStringLiteral("1.0.0") : version;
}

QString DevIndexModel::buildNumber() const {
    const QString number = appIdentity().buildNumber;
    return number.isEmpty() ? QStringLiteral("N/A") : number;
}

QString DevIndexModel::sdkVersion() const {
    const QString sdk = appIdentity().sdkVersion;
    return sdk.isEmpty() ? QStringLiteral("Unknown") : sdk;
}

QString DevIndexModel::platform() const {
    const AppIdentity identity = appIdentity();
    return identity.platformVersion.isEmpty() ? identity.platform
                                              : identity.platform + u' ' + identity.platformVersion;
}

QString DevIndexModel::anonId() const {
    return m_sync ? m_sync->anonID() : QString();
}

bool DevIndexModel::debugMode() const {
    return m_sync && m_sync->storage().localSettingsMap().value(QStringLiteral("debugMode")).toBool();
}

void DevIndexModel::setDebugMode(bool on) {
    // A request equal to the current state writes nothing, and without an engine it is dropped.
    if (m_sync && on != debugMode())
        m_sync->storage().setLocalSetting(QStringLiteral("debugMode"), on);
}

QString DevIndexModel::socketStatus() const {
    return m_sync ? m_sync->storage().state().socketStatus : QString();
}

QString DevIndexModel::socketSubtitleText() const {
    // An empty status matches no timed case in socketSubtitle, so the zero passed as the current
    // time is never used.
    if (!m_sync)
        return socketSubtitle({}, std::nullopt, std::nullopt, 0);
    const auto& state = m_sync->storage().state();
    return socketSubtitle(state.socketStatus, state.socketLastConnectedAt, state.socketLastDisconnectedAt,
                          QDateTime::currentMSecsSinceEpoch());
}

QString DevIndexModel::socketIcon() const {
    return socketIconKind(socketStatus());
}

} // namespace tandry
