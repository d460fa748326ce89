#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tandry {

// The interface language for this run: the stored preference when it is one of the supported codes, else the
// first device locale whose language is supported ("zh" in any script gives "zh-Hans"), else the default.
// Locales are BCP 47 tags such as "pt-BR" or "zh-Hant-TW" ("_" is accepted as separator too).
QString chooseLanguage(const std::optional<QString>& storedPreferredLanguage,
                       const QStringList& deviceLocales);

// The device's preferred locales, most preferred first.
QStringList devicePreferredLocales();

} // namespace tandry
