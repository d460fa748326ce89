/*
 * Loads the stored settings and passes their language choice, with the device locales, to
 * initTranslations, whose answer is returned.
 */
#include "store/interface_language.h"

#include "store/persistence.h"
#include "text/translations.h"

namespace tandry {

QString startInterfaceLanguage(const Persistence& persistence, const QStringList& deviceLocales) {
    const Settings stored = persistence.loadSettings().settings;
    return initTranslations(stored.text(QStringLiteral("preferredLanguage")), deviceLocales);
}

} // namespace tandry
