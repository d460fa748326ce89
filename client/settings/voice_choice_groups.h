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

} // namespace tandry
