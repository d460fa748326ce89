#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace tandry::shell {

// The address a link text opens: trimmed; kept as it is when it starts with a scheme and "://", or with
// "mailto:" or "tel:"; otherwise taken as a host and path and given "https://".
QString normalizeExternalUrl(const QString& text);

// Hands an address to the system's default handler. Replaceable so that tests record instead of opening.
using UrlOpener = std::function<bool(const QUrl&)>;
UrlOpener systemUrlOpener();

} // namespace tandry::shell
