#pragma once

#include "connection/life_guard.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <functional>
#include <optional>

namespace tandry {

class Encryption;

// The sealing a remote call needs for one target (a session or a machine).
struct RawSealer {
    std::function<QString(const QJsonValue&)> encryptRaw;
    std::function<std::optional<QJsonValue>(const QString&)> decryptRaw;
};

// Looks up the sealing of a session or machine in the account's encryption; nullopt when it is unknown.
class RemoteCallKeys {
public:
    virtual ~RemoteCallKeys() = default;
    virtual std::optional<RawSealer> sessionSealer(const QString& sessionId) = 0;
    virtual std::optional<RawSealer> machineSealer(const QString& machineId) = 0;
};

// Remote-call keys looked up in the account's encryption root. The channel outlives the engine that owns the
// root: once `owner` has ended, every target is unknown.
class EncryptionRemoteCallKeys final : public RemoteCallKeys {
public:
    explicit EncryptionRemoteCallKeys(const Encryption* encryption, LifeGuard::Token owner = {})
        : m_encryption(encryption)
        , m_owner(std::move(owner)) {}
    std::optional<RawSealer> sessionSealer(const QString& sessionId) override;
    std::optional<RawSealer> machineSealer(const QString& machineId) override;

private:
    const Encryption* m_encryption;
    LifeGuard::Token m_owner;
};

// The "rpc-call" payload: "<target id>:<method>" and the parameters sealed for the target.
QJsonObject sealRemoteCall(const RawSealer& sealer, const QString& targetId, const QString& method,
                           const QJsonValue& params);
// The opened result of a remote call's acknowledgement: null when it carries no sealed result (or the result
// does not open); fails with "RPC call failed" when the call was refused.
QJsonValue openRemoteCallAnswer(const RawSealer& sealer, const QJsonValue& answer);

} // namespace tandry
