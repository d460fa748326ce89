/*
 * Pairs a session's or machine's encryption with the payloads of remote calls. A lookup wraps the
 * encryption object in two closures, which the free functions then use to seal the parameters and
 * open the result.
 */
#include "connection/remote_call_sealing.h"

#include "connection/tandry_error.h"
#include "encryption/encryption.h"

namespace tandry {

namespace {
template <typename Target> std::optional<RawSealer> sealerOf(std::shared_ptr<Target> target) {
    if (!target)
        return std::nullopt;
    // Both closures hold a shared_ptr to the target, so a sealer stays usable after the lookup's
    // own pointer is gone.
    return RawSealer{[target](const QJsonValue& value) { return target->encryptRaw(value); },
                     [target](const QString& text) {
                         return target->decryptRaw(text);
                     }};
}
} // namespace

std::optional<RawSealer> EncryptionRemoteCallKeys::sessionSealer(const QString& sessionId) {
    // Must come before m_encryption is touched, because the pointer may dangle once the owner has
    // ended.
    if (!m_owner.alive())
        return std::nullopt;
    return sealerOf(m_encryption->getSessionEncryption(sessionId));
}

std::optional<RawSealer> EncryptionRemoteCallKeys::machineSealer(const QString& machineId) {
    if (!m_owner.alive())
        return std::nullopt;
    return sealerOf(m_encryption->getMachineEncryption(machineId));
}

QJsonObject sealRemoteCall(const RawSealer& sealer, const QString& targetId, const QString& method,
                           const QJsonValue& params) {
    // Target "s1" and method "stop" give "s1:stop"; only the parameters are encrypted, the method
    // name stays readable.
    return QJsonObject{{QStringLiteral("method"), targetId + QLatin1Char(':') + method},
                       {QStringLiteral("params"), sealer.encryptRaw(params)}};
}

QJsonValue openRemoteCallAnswer(const RawSealer& sealer, const QJsonValue& answer) {
    const QJsonObject ack = answer.toObject();
    // A missing "ok", or an answer that is not an object, also counts as refused.
    if (ack.value(QLatin1String("ok")).toBool() != true)
        throw ClientError(QStringLiteral("RPC call failed"));
    const QJsonValue result = ack.value(QLatin1String("result"));
    if (!result.isString())
        return QJsonValue();
    return sealer.decryptRaw(result.toString()).value_or(QJsonValue());
}

} // namespace tandry
