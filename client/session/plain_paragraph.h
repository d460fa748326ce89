#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace tandry::session {

// The text a message's markdown draws when it is a single paragraph of one unstyled run (no link, no bold,
// italic or code, nothing but the one text block): such a row is drawn as that text alone, without the
// markdown view's blocks. Nothing for any other markdown, for an empty text, and for texts too long to check
// on every row.
std::optional<QString> plainParagraph(QStringView markdown);

} // namespace tandry::session
