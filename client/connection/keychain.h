#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <memory>

namespace tandry {

// One entry of the system keychain, behind an interface so that the decisions built on its answers are tested
// without a keychain service.
class Keychain {
public:
    enum class Outcome {
        Ok,
        EntryNotFound,
        Unavailable, // no keychain service runs here (headless, CI): the 0600 file serves instead
        Failed,      // the service runs but refused (locked, access denied, ...)
    };
    struct Answer {
        Outcome outcome = Outcome::Ok;
        QByteArray value;
    };

    virtual ~Keychain() = default;
    virtual QCoro::Task<Answer> read(QString service, QString key) = 0;
    virtual QCoro::Task<Answer> write(QString service, QString key, QByteArray value) = 0;
    virtual QCoro::Task<Answer> remove(QString service, QString key) = 0;
};

// The system keychain through QtKeychain.
std::unique_ptr<Keychain> makeSystemKeychain();

} // namespace tandry
