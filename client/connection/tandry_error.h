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

// Any other failure of this library: a plain message, as the caller shows or logs it.
class ConnectionError : public std::runtime_error {
public:
    explicit ConnectionError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The message of any exception, for logs and alerts.
QString errorMessage(const std::exception& error);

} // namespace tandry
