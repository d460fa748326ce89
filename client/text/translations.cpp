/*
 * Keeps one process-wide pair of language code and text table, which initTranslations replaces and
 * both t overloads read. When the table failed to load, a lookup hands back its key.
 */
#include "text/translations.h"

#include "text/language_choice.h"
#include "text/languages.h"
#include "text/translation_table.h"

namespace tandry {

namespace {

struct CurrentTranslations {
    QString language = DEFAULT_LANGUAGE.toString();
    std::optional<TranslationTable> table = TranslationTable::load(DEFAULT_LANGUAGE);
};

CurrentTranslations& current() {
    // Built on first use, so a text asked for before initTranslations comes from the default
    // language's table.
    static CurrentTranslations translations;
    return translations;
}

} // namespace

QString initTranslations(const std::optional<QString>& storedPreferredLanguage,
                         const QStringList& deviceLocales) {
    auto& translations = current();
    // The choice is stored first because the table is loaded from it; the language changes even
    // when load yields nothing.
    translations.language = chooseLanguage(storedPreferredLanguage, deviceLocales);
    translations.table = TranslationTable::load(translations.language);
    return translations.language;
}

QString getCurrentLanguage() {
    return current().language;
}

QString t(const QString& key) {
    const auto& table = current().table;
    return table ? table->translate(key) : key;
}

QString t(const QString& key, const QVariantMap& params) {
    const auto& table = current().table;
    return table ? table->translate(key, params) : key;
}

} // namespace tandry
