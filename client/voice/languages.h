#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tandry::voice {

// A language the voice assistant can be told to speak.
struct Language {
    std::optional<QString> code; // nullopt: auto-detect
    QString name;
    QString nativeName;
    QString region;         // empty: none
    QString elevenLabsCode; // empty: the voice service has no code for it
};

// The 46 rows, auto-detect first.
const QList<Language>& languages();

// name, " (" + native name + ")" when the two differ, " - " + region when there is one.
QString languageDisplayName(const Language& language);
// nullopt for an unknown code; an empty code finds auto-detect.
std::optional<Language> findLanguageByCode(const QString& code);
// The voice code for the stored language setting; empty for auto-detect, unknown codes and languages without
// one.
QString voiceCodeFromPreference(const std::optional<QString>& setting);

} // namespace tandry::voice
