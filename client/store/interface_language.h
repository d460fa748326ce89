#pragma once

#include "text/language_choice.h"

#include <QString>
#include <QStringList>

namespace tandry {

class Persistence;

// Chooses the interface language for this run, once, before any screen shows: the locally stored synced
// setting `preferredLanguage` when it names a supported language, else the first supported device locale,
// else the default. From then on t() answers in that language. Returns the chosen code.
QString startInterfaceLanguage(const Persistence& persistence,
                               const QStringList& deviceLocales = devicePreferredLocales());

} // namespace tandry
