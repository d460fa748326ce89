#pragma once

#include <QVariant>
#include <QVariantList>

namespace tandry {

// The voice assistant's language as the voice screens show it: the stored code's display name, or the
// first entry (auto-detect) when none or an unknown code is stored.
QString voiceLanguageLabel(const QVariant& stored);

// [{code, name, subtitle, checked}] of the languages whose name, native name, code or region contains
// `query` (case-insensitive; a blank query keeps all). Auto-detect has the code "" and the subtitle
// `autoDetectSubtitle`; the check is on the stored code, or on auto-detect when none or an unknown one is
// stored.
QVariantList voiceLanguageRows(const QString& query, const QVariant& stored,
                               const QString& autoDetectSubtitle);

} // namespace tandry
