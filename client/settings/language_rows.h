#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>

namespace tandry {

// The interface-language choices and the read-out speed as the settings screens show them.
class SettingsChoices : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Tests: the device's locales (the system's by default).
    void setDeviceLocales(QStringList locales) {
        m_locales = std::move(locales);
        m_localesSet = true;
    }

    // [{code, name, checked}]: "Automatic" (code "") first, then every supported language by its own name.
    // The check is on the stored code, or on Automatic when none or an unsupported one is stored.
    Q_INVOKABLE QVariantList languageRows(const QVariant& stored) const;
    // The native name of the first device locale's language ("English" when it has no table).
    Q_INVOKABLE QString deviceLanguageName() const;
    // The stored code as the appearance screen's detail: its native name, or "" for Automatic.
    Q_INVOKABLE QString languageName(const QVariant& stored) const;
    // Whether choosing `code` ("" for Automatic) changes anything.
    Q_INVOKABLE bool languageChanges(const QVariant& stored, const QString& code) const;

    // A text naming keys as a Mac writes them ("Press ⌘K to open"), with the keys this platform has: Ctrl
    // in place of ⌘ except on a Mac.
    Q_INVOKABLE QString platformKeys(const QString& text) const;

    Q_INVOKABLE double nextSpeed(double current) const;
    Q_INVOKABLE QString speedText(double speed) const;

    // The voice assistant's languages (see voice_language_rows.h).
    Q_INVOKABLE QString voiceLanguageLabel(const QVariant& stored) const;
    Q_INVOKABLE QVariantList voiceLanguageRows(const QString& query, const QVariant& stored,
                                               const QString& autoDetectSubtitle) const;
    // The read-out voices by category (see voice_choice_groups.h).
    Q_INVOKABLE QVariantList voiceChoiceGroups(const QVariantList& voices, const QString& query,
                                               const QString& storedVoiceId) const;
    // The voice row's subtitle (see voice_choice_groups.h).
    Q_INVOKABLE QString voiceRowSubtitle(const QVariantList& voices, const QString& storedVoiceId,
                                         const QString& fallback) const;

private:
    QStringList locales() const;
    QStringList m_locales;
    bool m_localesSet = false;
};

} // namespace tandry
