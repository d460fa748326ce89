/*
 * Stands between QML and the plain C++ functions that work out what tool views show. Arguments are
 * unwrapped into JSON or optional strings on the way in, and results become maps and lists under
 * the field names QML reads. No state is kept between calls, so each answer depends on its
 * arguments alone.
 */
#include "toolstypes.h"

#include "tools/text_piece.h"
#include "tools/tool_full_view.h"
#include "tools/tool_view_content.h"
#include "tools/tool_view_registry.h"

#include <QJSValue>
#include <QJsonArray>
#include <QJsonObject>

namespace tandry {
namespace {

// A value from QML (a map, a list, or a JavaScript value wrapping either) as JSON.
QJsonValue jsonOf(const QVariant& value) {
    // Without unwrapping, a JavaScript object would not turn into a JSON object and the toObject()
    // calls below would give an empty one.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return QJsonValue::fromVariant(value.value<QJSValue>().toVariant());
    return QJsonValue::fromVariant(value);
}

std::optional<QString> stream(const QVariant& value) {
    // Must be tested first: an invalid variant, which is how undefined arrives, also reports
    // isNull() and would otherwise pass for an empty stream.
    if (!value.isValid())
        return std::nullopt;
    if (value.isNull() || value.metaType() == QMetaType::fromType<std::nullptr_t>())
        return QString();
    return value.toString();
}

} // namespace

QString ToolViewsQml::viewFor(const QString& toolName, bool fullView) const {
    return fullView ? getToolFullViewComponent(toolName) : getToolViewComponent(toolName);
}

QVariantMap ToolViewsQml::content(const QString& view, const QVariant& tool, const QVariant& metadata,
                                  const QVariant& messages) const {
    // A tool that is not an object becomes an empty object and messages that are not a list an
    // empty array, while metadata keeps whatever JSON type it has.
    return toolViewContent(view, jsonOf(tool).toObject(), jsonOf(metadata), jsonOf(messages).toArray())
        .toVariantMap();
}

QVariantMap ToolViewsQml::commandLines(const QVariant& standardOutput, const QVariant& standardError,
                                       const QVariant& error, const QVariant& output,
                                       bool hideEmptyOutput) const {
    // Unlike the streams, null here means the same as undefined: no output was given.
    const std::optional<QString> given =
        output.isValid() && !output.isNull() ? std::optional(output.toString()) : std::nullopt;
    // The namespace is needed, since the bare name would find this method. The same goes for
    // fullViewSections below.
    const CommandLines lines = tandry::commandLines(
        {stream(standardOutput), stream(standardError), stream(error)}, given, hideEmptyOutput);
    return {{"stdout", lines.standardOutput},
            {"stderr", lines.standardError},
            {"error", lines.error},
            {"emptyOutput", lines.emptyOutput},
            {"commandSuffix", lines.commandSuffix}};
}

QVariantList ToolViewsQml::fullViewSections(const QVariant& tool, const QVariant& messages,
                                            bool devMode) const {
    QVariantList out;
    for (const FullViewSection& section :
         tandry::fullViewSections(jsonOf(tool).toObject(), jsonOf(messages).toArray(), devMode))
        out << QVariantMap{{"key", section.key},       {"title", section.title}, {"icon", section.icon},
                           {"colour", section.colour}, {"text", section.text},   {"detail", section.detail}};
    return out;
}

QVariantMap ToolViewsQml::piece(const QString& text, bool whole) const {
    const TextPiece shown = shownPiece(text, whole);
    return {{"text", shown.text}, {"hiddenLines", shown.hiddenLines}};
}

QVariantMap ToolViewsQml::linesPiece(const QString& text, bool whole) const {
    // Asking for the whole text skips the cutting, so nothing is hidden and the text passes
    // unchanged.
    const TextPiece first = whole ? TextPiece{text, 0} : firstPiece(text);
    return {{"text", first.text}, {"hiddenLines", first.hiddenLines}};
}

QString ToolViewsQml::moreLinesLabel(int hiddenLines) const {
    // Only exactly 1 takes the singular; 3 gives "Show 3 more lines".
    return hiddenLines == 1 ? QStringLiteral("Show 1 more line")
                            : QStringLiteral("Show %1 more lines").arg(hiddenLines);
}

// Counts UTF-16 units, so an emoji outside the basic plane counts as two and a tab as one.
// "ab\nabcd" with "abc" gives 4; two empty texts give 0.
int ToolViewsQml::longestLine(const QString& first, const QString& second) const {
    qsizetype longest = 0;
    for (const QString* text : {&first, &second})
        for (const QStringView line : QStringView(*text).split(u'\n'))
            longest = std::max(longest, line.size());
    return int(longest);
}

} // namespace tandry
