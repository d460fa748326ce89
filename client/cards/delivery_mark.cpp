/*
 * Tells a message's card whether the message is still unsent and whether this device failed to
 * keep it. A new engine, session or message id leads to update(), as does a matching
 * deliveryChanged signal. update() looks up the local id, works out both flags from it and
 * announces a change, while resend() uses the id that the last update() stored.
 */
#include "cards/delivery_mark.h"

#include "sync/sync.h"
#include "text/translations.h"

namespace tandry {

DeliveryMark::DeliveryMark(QObject* parent)
    : QObject(parent) {
}

void DeliveryMark::setSync(Sync* engine) {
    if (engine == m_sync)
        return;
    // The old engine's connection goes first; otherwise its signals would still reach update()
    // beside the new engine's.
    disconnect(m_connection);
    m_sync = engine;
    if (m_sync)
        m_connection = connect(
            m_sync, &Sync::deliveryChanged, this, [this](const QString& sessionId, const QString& localId) {
                // The echo is listed before the sender keeps its message: until then this card knows
                // no local id, and any change in its session may be the one that names it.
                if (localId == m_localId || (m_localId.isEmpty() && sessionId == m_sessionId))
                    update();
            });
    emit inputChanged();
    update();
}

void DeliveryMark::setSessionId(const QString& sessionId) {
    if (sessionId == m_sessionId)
        return;
    m_sessionId = sessionId;
    emit inputChanged();
    update();
}

void DeliveryMark::setMessageId(const QString& messageId) {
    if (messageId == m_messageId)
        return;
    m_messageId = messageId;
    emit inputChanged();
    update();
}

QString DeliveryMark::label() const {
    return t(m_unsaved ? QStringLiteral("message.notSaved") : QStringLiteral("message.notSent"));
}

QString DeliveryMark::resendLabel() const {
    return t(m_unsent ? QStringLiteral("message.sendAgain") : QStringLiteral("common.retry"));
}

void DeliveryMark::resend() {
    if (m_sync && (m_unsent || m_unsaved))
        m_sync->resendMessage(m_localId);
}

void DeliveryMark::update() {
    bool unsent = false;
    bool unsaved = false;
    m_localId =
        m_sync && !m_messageId.isEmpty() ? m_sync->localIdOfMessage(m_sessionId, m_messageId) : QString();
    // Without a local id both flags stay false, so the card shows no mark.
    if (!m_localId.isEmpty()) {
        const Delivery state = m_sync->delivery(m_localId);
        unsent = state == Delivery::Unsent || state == Delivery::Failed;
        unsaved = !m_sync->isKeptOnDevice(m_localId);
    }
    // m_localId is already replaced here, so resend() and the signal filter use the new id even
    // when neither flag changed.
    if (unsent == m_unsent && unsaved == m_unsaved)
        return;
    m_unsent = unsent;
    m_unsaved = unsaved;
    emit unsentChanged();
}

} // namespace tandry
