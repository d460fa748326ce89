#pragma once

#include <QString>
#include <QVariantList>

namespace tandry {

// The voice choice screen's groups: [{category, voices: [{voiceId, name, subtitle, checked}]}] in the order
// premade, cloned, professional, generated, other (a category in lower case; any other counts as other),
// empty groups left out. `voices` holds {voiceId, name, category, description}; `query` keeps the voices
// whose name, category or description contains it (case-insensitive; blank keeps all). The subtitle is the
// description, or the id without one; the check is on `storedVoiceId`.
QVariantList voiceChoiceGroups(const QVariantList& voices, const QString& query,
                               const QString& storedVoiceId);

// The voice row of the voice settings: the stored voice's name from `voices`, or `fallback` while the list
// does not name it (not loaded, failed, or a voice the service no longer has); never the bare id.
QString voiceRowSubtitle(const QVariantList& voices, const QString& storedVoiceId, const QString& fallback);

} // namespace tandry
