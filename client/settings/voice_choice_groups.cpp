/*
 * Sorts a flat list of voices into fixed category groups for a choice screen, and finds the name
 * to show for the stored voice. Grouping is one pass that filters each voice and puts it into a
 * slot, then a second that outputs the filled slots, so voices keep their incoming order within a
 * group. Both functions work on plain variant maps and keep no state between calls.
 */
#include "settings/voice_choice_groups.h"

#include <QStringList>
#include <QVariantMap>

namespace tandry {

QVariantList voiceChoiceGroups(const QVariantList& voices, const QString& query,
                               const QString& storedVoiceId) {
    // The position in this list is both the slot number and the output order; the last entry must
    // stay the catch-all.
    static const QStringList order{QStringLiteral("premade"), QStringLiteral("cloned"),
                                   QStringLiteral("professional"), QStringLiteral("generated"),
                                   QStringLiteral("other")};
    const QString needle = query.trimmed();
    QList<QVariantList> grouped(order.size());
    for (const QVariant& item : voices) {
        const QVariantMap voice = item.toMap();
        const QString id = voice.value(QStringLiteral("voiceId")).toString();
        const QString name = voice.value(QStringLiteral("name")).toString();
        const QString category = voice.value(QStringLiteral("category")).toString().toLower();
        const QString description = voice.value(QStringLiteral("description")).toString();
        // The search sees the voice's own category, not its group: a voice of category "custom" is
        // found by "custom", though it is listed under "other".
        if (!needle.isEmpty() && !name.contains(needle, Qt::CaseInsensitive) &&
            !category.contains(needle, Qt::CaseInsensitive) &&
            !description.contains(needle, Qt::CaseInsensitive))
            continue;
        qsizetype slot = order.indexOf(category);
        if (slot < 0)
            slot = order.size() - 1;
        // The test for an empty id keeps a voice without one from being checked when nothing is
        // stored.
        grouped[slot].append(
            QVariantMap{{QStringLiteral("voiceId"), id},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("subtitle"), description.isEmpty() ? id : description},
                        {QStringLiteral("checked"), !id.isEmpty() && id == storedVoiceId}});
    }
    QVariantList groups;
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (!grouped[i].isEmpty())
            groups.append(
                QVariantMap{{QStringLiteral("category"), order[i]}, {QStringLiteral("voices"), grouped[i]}});
    }
    return groups;
}

QString voiceRowSubtitle(const QVariantList& voices, const QString& storedVoiceId, const QString& fallback) {
    // Without this, an empty stored id would match the first voice that has no id.
    if (storedVoiceId.isEmpty())
        return fallback;
    for (const QVariant& voice : voices) {
        const QVariantMap row = voice.toMap();
        if (row.value(QStringLiteral("voiceId")).toString() != storedVoiceId)
            continue;
        // The first voice with the id decides; a blank name ends the search with the fallback.
        const QString name = row.value(QStringLiteral("name")).toString().trimmed();
        return name.isEmpty() ? fallback : name;
    }
    return fallback;
}

} // namespace tandry
