#pragma once

#include <QString>
#include <QStringView>

#include <array>

namespace tandry {

// One interface language: its code, its name in itself and its name in English.
struct SupportedLanguage {
    QStringView code;
    QStringView nativeName;
    QStringView englishName;
};

// The interface languages, in the order the language screen lists them.
inline constexpr std::array<SupportedLanguage, 7> SUPPORTED_LANGUAGES{{
    {u"en", u"English", u"English"},
    {u"ru", u"Русский", u"Russian"},
    {u"pl", u"Polski", u"Polish"},
    {u"es", u"Español", u"Spanish"},
    {u"pt", u"Português", u"Portuguese"},
    {u"ca", u"Català", u"Catalan"},
    {u"zh-Hans", u"中文(简体)", u"Chinese (Simplified)"},
}};

inline constexpr std::array<QStringView, 7> SUPPORTED_LANGUAGE_CODES{
    SUPPORTED_LANGUAGES[0].code, SUPPORTED_LANGUAGES[1].code, SUPPORTED_LANGUAGES[2].code,
    SUPPORTED_LANGUAGES[3].code, SUPPORTED_LANGUAGES[4].code, SUPPORTED_LANGUAGES[5].code,
    SUPPORTED_LANGUAGES[6].code,
};

inline constexpr QStringView DEFAULT_LANGUAGE = u"en";

bool isSupportedLanguage(QStringView code);

// The names of a supported code; an empty text for any other code.
QString getLanguageNativeName(QStringView code);
QString getLanguageEnglishName(QStringView code);

} // namespace tandry
