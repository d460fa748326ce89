#include "cards/delivery_mark.h"

#include "sync/sync.h"
#include "text/translations.h"

namespace tandry {

DeliveryMark::DeliveryMark(QObject* parent)
    : QObject(parent) {
}

QObject* DeliveryMark::sync() const {
    return m_sync.data();
}

void DeliveryMark::setSync(QObject* sync) {
    auto* typed = qobject_cast<Sync*>(sync);
    if (typed == m_sync)
        return;
    disconnect(m_connection);
    m_sync = typed;
    if (m_sync)
        m_connection =
            connect(m_sync, &Sync::deliveryChanged, this, [this](const QString&, const QString& localId) {
                if (localId == m_localId)
                    update();
            });
    emit inputChanged();
    update();
}

void DeliveryMark::setLocalId(const QString& localId) {
    if (localId == m_localId)
        return;
    m_localId = localId;
    emit inputChanged();
    update();
}

QString DeliveryMark::label() const {
    return t(QStringLiteral("message.notSent"));
}

QString DeliveryMark::resendLabel() const {
    return t(QStringLiteral("message.sendAgain"));
}

void DeliveryMark::resend() {
    if (m_sync && m_unsent)
        m_sync->resendMessage(m_localId);
}

void DeliveryMark::update() {
    bool unsent = false;
    if (m_sync && !m_localId.isEmpty()) {
        const Delivery state = m_sync->delivery(m_localId);
        unsent = state == Delivery::Unsent || state == Delivery::Failed;
    }
    if (unsent == m_unsent)
        return;
    m_unsent = unsent;
    emit unsentChanged();
}

} // namespace tandry
