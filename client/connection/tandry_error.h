#pragma once

#include <QString>
#include <stdexcept>

namespace tandry {

// A failure whose message is meant for the user, with a hint whether trying again can help.
class TandryError : public std::runtime_error {
public:
    TandryError(const QString& message, bool canTryAgain);
    QString message() const { return m_message; }
    bool canTryAgain() const { return m_canTryAgain; }
    static QString name() { return QStringLiteral("RetryableError"); }

private:
    QString m_message;
    bool m_canTryAgain;
};

// Any other failure of this library: a plain message, as the caller shows or logs it (a refusal or an answer
// the client cannot use, credentials that cannot be read or stored, a key that is missing, bad input).
class ClientError : public std::runtime_error {
public:
    explicit ClientError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The link itself failed: no answer came back (unreachable, timed out, cancelled), or the realtime channel is
// not connected or has closed. A ClientError, so a caller that shows any failure catches both.
class ConnectionError : public ClientError {
public:
    using ClientError::ClientError;
};

// The message of any exception, for logs and alerts.
QString errorMessage(const std::exception& error);

} // namespace tandry
