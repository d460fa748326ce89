#include "connection/tandry_error.h"

namespace tandry {

TandryError::TandryError(const QString& message, bool canTryAgain)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_canTryAgain(canTryAgain) {
}

ConnectionError::ConnectionError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message) {
}

QString errorMessage(const std::exception& error) {
    if (const auto* tandry = dynamic_cast<const TandryError*>(&error))
        return tandry->message();
    if (const auto* connection = dynamic_cast<const ConnectionError*>(&error))
        return connection->message();
    return QString::fromUtf8(error.what());
}

} // namespace tandry
