/*
 * Backs the settings screens' choices for interface language, key names, read-out speed and
 * voices. The language methods first pass the stored value through storedCode, so they agree on
 * what counts as Automatic; the speed and voice methods only forward to free functions.
 */
#include "settings/language_rows.h"
#include "settings/voice_choice_groups.h"

#include "settings/playback_speed.h"
#include "settings/voice_language_rows.h"
#include "text/language_choice.h"
#include "text/languages.h"

namespace tandry {

namespace {

// Reduces a stored value to a supported code or an empty string, so an unset value and a language
// that is not supported both act as Automatic.
QString storedCode(const QVariant& stored) {
    const QString code = stored.toString();
    return isSupportedLanguage(code) ? code : QString();
}

} // namespace

// The separate flag lets an empty list count as set, rather than falling back to the system's
// locales.
QStringList SettingsChoices::locales() const {
    return m_localesSet ? m_locales : devicePreferredLocales();
}

QVariantList SettingsChoices::languageRows(const QVariant& stored) const {
    // This is either empty or a supported code, so Automatic and a language are never checked
    // together.
    const QString checked = storedCode(stored);
    QVariantList rows{QVariantMap{{QStringLiteral("code"), QString()},
                                  {QStringLiteral("name"), QString()},
                                  {QStringLiteral("checked"), checked.isEmpty()}}};
    for (const SupportedLanguage& language : SUPPORTED_LANGUAGES)
        rows.append(QVariantMap{{QStringLiteral("code"), language.code.toString()},
                                {QStringLiteral("name"), language.nativeName.toString()},
                                {QStringLiteral("checked"), language.code == checked}});
    return rows;
}

QString SettingsChoices::deviceLanguageName() const {
    const QStringList device = locales();
    const QString first = device.isEmpty() ? QString() : device.first();
    // The first locale alone decides; chooseLanguage maps "zh" of any script to its table.
    return getLanguageNativeName(
        chooseLanguage(std::nullopt, first.isEmpty() ? QStringList() : QStringList{first}));
}

QString SettingsChoices::languageName(const QVariant& stored) const {
    const QString code = storedCode(stored);
    return code.isEmpty() ? QString() : getLanguageNativeName(code);
}

bool SettingsChoices::languageChanges(const QVariant& stored, const QString& code) const {
    // With an unsupported code stored, choosing Automatic ("") is no change, because storedCode
    // already reads it as empty.
    return storedCode(stored) != code;
}

QString SettingsChoices::platformKeys(const QString& text) const {
#ifdef Q_OS_MACOS
    return text;
#else
    // replace edits the string in place, so it needs a copy of the const text. "⌘K" becomes
    // "Ctrl+K".
    QString keys = text;
    return keys.replace(QStringLiteral("⌘"), QStringLiteral("Ctrl+"));
#endif
}

double SettingsChoices::nextSpeed(double current) const {
    return nextPlaybackSpeed(current);
}

QString SettingsChoices::speedText(double speed) const {
    return formatPlaybackSpeed(speed);
}

QString SettingsChoices::voiceLanguageLabel(const QVariant& stored) const {
    // The namespace must be spelled out here and in the forwarding methods below: the bare name
    // would find the member itself, which hides the free function.
    return tandry::voiceLanguageLabel(stored);
}

QVariantList SettingsChoices::voiceLanguageRows(const QString& query, const QVariant& stored,
                                                const QString& autoDetectSubtitle) const {
    return tandry::voiceLanguageRows(query, stored, autoDetectSubtitle);
}

QVariantList SettingsChoices::voiceChoiceGroups(const QVariantList& voices, const QString& query,
                                                const QString& storedVoiceId) const {
    return tandry::voiceChoiceGroups(voices, query, storedVoiceId);
}

QString SettingsChoices::voiceRowSubtitle(const QVariantList& voices, const QString& storedVoiceId,
                                          const QString& fallback) const {
    return tandry::voiceRowSubtitle(voices, storedVoiceId, fallback);
}

} // namespace tandry
