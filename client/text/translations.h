#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace tandry {

// The interface texts of this run. The application root calls initTranslations once each time it is built,
// before any screen shows; the language then stays fixed until the root is rebuilt. Until then the language
// is the default one.
//   storedPreferredLanguage: the locally stored synced setting `preferredLanguage`, when there is one
//   deviceLocales: the device's preferred locales, most preferred first (devicePreferredLocales())
QString initTranslations(const std::optional<QString>& storedPreferredLanguage,
                         const QStringList& deviceLocales);

QString getCurrentLanguage();

// The current language's text for a dotted key; the key itself when there is none (see TranslationTable).
QString t(const QString& key);
QString t(const QString& key, const QVariantMap& params);

} // namespace tandry
