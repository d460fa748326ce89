/*
 * Tries the stored code, then the device locales in order, and ends at the first supported one.
 */
#include "text/language_choice.h"

#include "text/languages.h"

#include <QLocale>
#include <QRegularExpression>

namespace tandry {

QString chooseLanguage(const std::optional<QString>& storedPreferredLanguage,
                       const QStringList& deviceLocales) {
    if (storedPreferredLanguage && isSupportedLanguage(*storedPreferredLanguage))
        return *storedPreferredLanguage;

    for (const QString& locale : deviceLocales) {
        const qsizetype end = locale.indexOf(QRegularExpression(QStringLiteral("[-_]")));
        // "pt-BR" is cut at the separator to "pt"; a locale without one is used whole.
        const QString language = locale.left(end < 0 ? locale.size() : end).trimmed().toLower();
        if (language.isEmpty())
            continue;
        // The table knows only "zh-Hans", so a bare "zh" would fail the check below.
        if (language == u"zh")
            return QStringLiteral("zh-Hans");
        if (isSupportedLanguage(language))
            return language;
    }
    return DEFAULT_LANGUAGE.toString();
}

QStringList devicePreferredLocales() {
    return QLocale::system().uiLanguages();
}

} // namespace tandry
