#include "dev/dev_index_model.h"

#include "dev/dev_texts.h"
#include "store/storage.h"
#include "sync/sync.h"

#include <QDateTime>

namespace tandry {

DevIndexModel::DevIndexModel(QObject* parent)
    : QObject(parent) {
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &DevIndexModel::changed);
    m_tick.start();
}

QObject* DevIndexModel::syncObject() const {
    return m_sync.data();
}

void DevIndexModel::setSyncObject(QObject* sync) {
    auto* engine = qobject_cast<Sync*>(sync);
    if (engine == m_sync)
        return;
    disconnect(m_watch);
    m_sync = engine;
    if (m_sync)
        m_watch = connect(&m_sync->storage(), &Storage::socketStatusChanged, this, &DevIndexModel::changed);
    emit changed();
}

QString DevIndexModel::anonId() const {
    return m_sync ? m_sync->anonID() : QString();
}

QString DevIndexModel::socketStatus() const {
    return m_sync ? m_sync->storage().state().socketStatus : QString();
}

QString DevIndexModel::socketSubtitleText() const {
    if (!m_sync)
        return socketSubtitle({}, std::nullopt, std::nullopt, 0);
    const auto& state = m_sync->storage().state();
    return socketSubtitle(state.socketStatus, state.socketLastConnectedAt, state.socketLastDisconnectedAt,
                          QDateTime::currentMSecsSinceEpoch());
}

} // namespace tandry
