/*
 * Builds the exceptions with their text held twice, as UTF-8 for what() and as a QString for
 * message(), and reads the text back from any exception.
 */
#include "connection/tandry_error.h"

namespace tandry {

TandryError::TandryError(const QString& message, bool canTryAgain)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_canTryAgain(canTryAgain) {
}

ClientError::ClientError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message) {
}

QString errorMessage(const std::exception& error) {
    if (const auto* tandry = dynamic_cast<const TandryError*>(&error))
        return tandry->message();
    // TandryError and ClientError are siblings, so each needs its own cast; this one also matches
    // ConnectionError.
    if (const auto* client = dynamic_cast<const ClientError*>(&error))
        return client->message();
    return QString::fromUtf8(error.what());
}

} // namespace tandry
