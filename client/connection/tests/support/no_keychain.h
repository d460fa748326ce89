#pragma once

#include "connection/keychain.h"

namespace tandry::testing {

// A machine with no keychain service: every call answers Unavailable, so secrets go to the 0600 file in
// the caller's folder.
class NoKeychain : public Keychain {
public:
    QCoro::Task<Answer> read(QString, QString) override { co_return Answer{Outcome::Unavailable, {}}; }
    QCoro::Task<Answer> write(QString, QString, QByteArray) override {
        co_return Answer{Outcome::Unavailable, {}};
    }
    QCoro::Task<Answer> remove(QString, QString) override { co_return Answer{Outcome::Unavailable, {}}; }
};

} // namespace tandry::testing
