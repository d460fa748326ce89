/*
 * Turns a constant table of locales into the language list, and maps a stored setting to the code
 * the voice service takes. The list is built once, on first use, with each row's voice code worked
 * out then. Lookups by code scan that list, and the preference lookup goes through them, so both
 * see the same rows. Unknown input yields an empty result, not an error.
 */
#include "voice/languages.h"

#include <QSet>

namespace tandry::voice {

namespace {

// Plain UTF-8 pointers keep the table constant; build() makes the QStrings. An empty region means
// that none is shown.
struct Row {
    const char* code;
    const char* name;
    const char* nativeName;
    const char* region;
};

// Same name and native name where the language's own name is the English one.
const Row kRows[] = {
    {"en-US", "English", "English", "United States"},
    {"en-GB", "English", "English", "United Kingdom"},
    {"en-AU", "English", "English", "Australia"},
    {"en-CA", "English", "English", "Canada"},
    {"es-ES", "Spanish", "Español", "Spain"},
    {"es-MX", "Spanish", "Español", "Mexico"},
    {"es-AR", "Spanish", "Español", "Argentina"},
    {"fr-FR", "French", "Français", "France"},
    {"fr-CA", "French", "Français", "Canada"},
    {"de-DE", "German", "Deutsch", "Germany"},
    {"de-AT", "German", "Deutsch", "Austria"},
    {"it-IT", "Italian", "Italiano", ""},
    {"pt-BR", "Portuguese", "Português", "Brazil"},
    {"pt-PT", "Portuguese", "Português", "Portugal"},
    {"ru-RU", "Russian", "Русский", ""},
    {"zh-CN", "Chinese", "中文", "Simplified"},
    {"zh-TW", "Chinese", "中文", "Traditional"},
    {"ja-JP", "Japanese", "日本語", ""},
    {"ko-KR", "Korean", "한국어", ""},
    {"ar-SA", "Arabic", "العربية", ""},
    {"hi-IN", "Hindi", "हिन्दी", ""},
    {"nl-NL", "Dutch", "Nederlands", ""},
    {"sv-SE", "Swedish", "Svenska", ""},
    {"no-NO", "Norwegian", "Norsk", ""},
    {"da-DK", "Danish", "Dansk", ""},
    {"fi-FI", "Finnish", "Suomi", ""},
    {"pl-PL", "Polish", "Polski", ""},
    {"tr-TR", "Turkish", "Türkçe", ""},
    {"he-IL", "Hebrew", "עברית", ""},
    {"th-TH", "Thai", "ไทย", ""},
    {"vi-VN", "Vietnamese", "Tiếng Việt", ""},
    {"id-ID", "Indonesian", "Bahasa Indonesia", ""},
    {"ms-MY", "Malay", "Bahasa Melayu", ""},
    {"uk-UA", "Ukrainian", "Українська", ""},
    {"cs-CZ", "Czech", "Čeština", ""},
    {"hu-HU", "Hungarian", "Magyar", ""},
    {"ro-RO", "Romanian", "Română", ""},
    {"bg-BG", "Bulgarian", "Български", ""},
    {"el-GR", "Greek", "Ελληνικά", ""},
    {"hr-HR", "Croatian", "Hrvatski", ""},
    {"sk-SK", "Slovak", "Slovenčina", ""},
    {"sl-SI", "Slovenian", "Slovenščina", ""},
    {"et-EE", "Estonian", "Eesti", ""},
    {"lv-LV", "Latvian", "Latviešu", ""},
    {"lt-LT", "Lithuanian", "Lietuvių", ""},
};

// The voice service speaks these only through auto-detection.
const QSet<QString>& withoutVoiceCode() {
    static const QSet<QString> codes{"he-IL", "th-TH", "sl-SI", "et-EE", "lv-LV", "lt-LT"};
    return codes;
}

// Takes the part before the hyphen, so "en-GB" and "en-US" both give "en". Brazilian Portuguese
// keeps its region as "pt-br", which separates it from "pt-PT", sent as "pt".
QString voiceCodeOf(const QString& code) {
    if (withoutVoiceCode().contains(code))
        return {};
    if (code == u"pt-BR")
        return QStringLiteral("pt-br");
    return code.section(u'-', 0, 0);
}

QList<Language> build() {
    QList<Language> rows;
    // The only row without a code; it has to come first, as the header promises.
    rows.append({std::nullopt, QStringLiteral("Auto-detect"), QStringLiteral("Auto-detect"), {}, {}});
    for (const Row& row : kRows) {
        const QString code = QString::fromUtf8(row.code);
        rows.append({code, QString::fromUtf8(row.name), QString::fromUtf8(row.nativeName),
                     QString::fromUtf8(row.region), voiceCodeOf(code)});
    }
    return rows;
}

} // namespace

// Callers may keep the reference, since the list lives until the program ends and is not changed
// after it is built.
const QList<Language>& languages() {
    static const QList<Language> rows = build();
    return rows;
}

// Gives "Spanish (Español) - Mexico", "Italian (Italiano)", "English - Canada" or just
// "Auto-detect".
QString languageDisplayName(const Language& language) {
    QString text = language.name;
    if (language.nativeName != language.name)
        text += QStringLiteral(" (") + language.nativeName + u')';
    if (!language.region.isEmpty())
        text += QStringLiteral(" - ") + language.region;
    return text;
}

std::optional<Language> findLanguageByCode(const QString& code) {
    for (const Language& language : languages()) {
        // An empty code needs its own branch: auto-detect holds nullopt, which does not compare
        // equal to an empty string. Other codes must match exactly, including case, so "en-us" is
        // not found.
        if (code.isEmpty() ? !language.code : language.code == code)
            return language;
    }
    return std::nullopt;
}

QString voiceCodeFromPreference(const std::optional<QString>& setting) {
    if (!setting || setting->isEmpty())
        return {};
    const auto language = findLanguageByCode(*setting);
    // Empty both for an unknown code and for a known language without a voice code, such as
    // "th-TH"; callers can't tell the two apart.
    return language ? language->elevenLabsCode : QString();
}

} // namespace tandry::voice
