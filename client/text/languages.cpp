/*
 * Answers every question about a language code through one search of the fixed table, where null
 * means unknown.
 */
#include "text/languages.h"

#include <algorithm>

namespace tandry {

namespace {

// The match is exact, so "EN" is not found. The pointer refers to the constant table and stays
// valid throughout the program.
const SupportedLanguage* findLanguage(QStringView code) {
    const auto found =
        std::find_if(SUPPORTED_LANGUAGES.begin(), SUPPORTED_LANGUAGES.end(),
                     [code](const SupportedLanguage& language) { return language.code == code; });
    return found == SUPPORTED_LANGUAGES.end() ? nullptr : &*found;
}

} // namespace

bool isSupportedLanguage(QStringView code) {
    return findLanguage(code) != nullptr;
}

QString getLanguageNativeName(QStringView code) {
    const auto* language = findLanguage(code);
    return language ? language->nativeName.toString() : QString();
}

QString getLanguageEnglishName(QStringView code) {
    const auto* language = findLanguage(code);
    return language ? language->englishName.toString() : QString();
}

} // namespace tandry
