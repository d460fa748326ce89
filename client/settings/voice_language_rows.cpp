/*
 * Maps a stored language setting to its display name and to the rows of a searchable list. Both
 * functions first reduce the stored value to a known code or to an empty string, and the language
 * without a code also reads as empty. Plain string equality therefore picks auto-detect for a
 * missing, unknown or wrongly typed setting, with no special case.
 */
#include "settings/voice_language_rows.h"

#include "voice/languages.h"

namespace tandry {

namespace {

// The stored code when it names a language; "" (auto-detect) otherwise.
QString knownCode(const QVariant& stored) {
    // The type is tested first because toString() would also convert a number, such as 5 to "5",
    // and look that up as a code.
    const QString code = stored.typeId() == QMetaType::QString ? stored.toString() : QString();
    if (code.isEmpty())
        return {};
    const auto found = voice::findLanguageByCode(code);
    // Gives the code as the language entry spells it, since the callers compare it with the codes
    // in the list.
    return found && found->code ? *found->code : QString();
}

} // namespace

QString voiceLanguageLabel(const QVariant& stored) {
    const QString code = knownCode(stored);
    for (const voice::Language& language : voice::languages()) {
        if (language.code.value_or(QString()) == code)
            return voice::languageDisplayName(language);
    }
    return {};
}

QVariantList voiceLanguageRows(const QString& query, const QVariant& stored,
                               const QString& autoDetectSubtitle) {
    const QString needle = query.trimmed();
    const QString checked = knownCode(stored);
    QVariantList rows;
    for (const voice::Language& language : voice::languages()) {
        const QString code = language.code.value_or(QString());
        // Auto-detect is filtered like the others, but its empty code cannot match a search, so
        // only its names or region can keep it.
        const bool matches = needle.isEmpty() || language.name.contains(needle, Qt::CaseInsensitive) ||
                             language.nativeName.contains(needle, Qt::CaseInsensitive) ||
                             code.contains(needle, Qt::CaseInsensitive) ||
                             language.region.contains(needle, Qt::CaseInsensitive);
        if (!matches)
            continue;
        rows.append(QVariantMap{{QStringLiteral("code"), code},
                                {QStringLiteral("name"), voice::languageDisplayName(language)},
                                {QStringLiteral("subtitle"), language.code ? code : autoDetectSubtitle},
                                {QStringLiteral("checked"), code == checked}});
    }
    return rows;
}

} // namespace tandry
