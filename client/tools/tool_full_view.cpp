/*
 * Produces the header texts, the state mark and the generic sections for one tool call, without
 * keeping state between calls. The header comes from a parsed ToolCall and its catalogue entry.
 * The sections are read straight from the map instead, so input and result appear as received,
 * with no schema applied. Both printing paths end in indentedJson, except that a text value is
 * shown without quotes or escapes.
 */
#include "tools/tool_full_view.h"

#include "store/known_tools.h"
#include "text/translations.h"
#include "tools/tool_call_json.h"

#include <QJsonDocument>

namespace tandry {
namespace {

// JSON indented by 2 (QJsonDocument indents by 4).
QString indentedJson(const QJsonValue& value) {
    // QJsonDocument holds only an object or a list at its top level, so every other value needs
    // the detour in the last branch.
    QJsonDocument document;
    if (value.isObject())
        document = QJsonDocument(value.toObject());
    else if (value.isArray())
        document = QJsonDocument(value.toArray());
    else {
        // A scalar: its JSON form, taken from a one-element list.
        const QString compact =
            QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
        // Drops the list's brackets: 42 is written as "[42]", four characters, and mid(1, 2)
        // leaves "42". A text keeps its quotes here, which is why printedValue handles texts
        // first.
        return compact.mid(1, compact.size() - 2);
    }
    const QStringList lines = QString::fromUtf8(document.toJson(QJsonDocument::Indented)).split(u'\n');
    QStringList out;
    for (const QString& line : lines) {
        qsizetype spaces = 0;
        while (spaces < line.size() && line.at(spaces) == u' ')
            ++spaces;
        // Halves the leading spaces only: 8 become 4. Line breaks inside JSON strings are written
        // as escapes, so each line starts with real indentation and no string content is altered.
        out << QString(spaces / 2, u' ') + line.mid(spaces);
    }
    // The indented form ends with a line break, so the split leaves an empty last entry that would
    // otherwise return as a blank line.
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out.join(u'\n');
}

QString iconName(const ToolIcon& icon) {
    return QStringLiteral("tools/") + icon.set + u'-' + icon.name;
}

} // namespace

QString printedValue(const QJsonValue& value) {
    return value.isString() ? value.toString() : indentedJson(value);
}

ToolHeaderText toolHeaderText(const ToolCall& tool) {
    const auto it = knownTools().constFind(tool.name);
    if (it == knownTools().constEnd())
        return {tool.name, {}, QStringLiteral("tools/ionicons-construct-outline")};
    ToolHeaderText header;
    // Both catalogue functions are optional, and the title falls back to the raw name. They get no
    // session metadata here, unlike in subCallTitle.
    header.title = it->title ? it->title(tool, std::nullopt) : tool.name;
    if (it->extractSubtitle)
        header.subtitle = it->extractSubtitle(tool, std::nullopt).value_or(QString());
    header.icon = iconName(it->icon);
    return header;
}

QString toolStatusMark(const QString& state, const QString& permissionStatus) {
    // Must come before the state tests: a call that is "running" with a "pending" permission shows
    // "waiting", not the spinner.
    if (permissionStatus == u"pending")
        return QStringLiteral("waiting");
    if (state == u"running")
        return QStringLiteral("spinner");
    if (state == u"completed")
        return QStringLiteral("tick");
    if (state == u"error")
        return QStringLiteral("cross");
    return {};
}

QList<FullViewSection> fullViewSections(const QJsonObject& toolMap, const QJsonArray& messages,
                                        bool devMode) {
    QList<FullViewSection> sections;
    const QString state = toolMap.value("state").toString();
    const QJsonValue description = toolMap.value("description");
    const QJsonValue input = toolMap.value("input");
    const QJsonValue result = toolMap.value("result");
    // A null or empty result is no result: the call produced nothing to show.
    const bool hasResult =
        !result.isUndefined() && !result.isNull() && !(result.isString() && result.toString().isEmpty());

    if (description.isString() && !description.toString().isEmpty())
        sections << FullViewSection{
            "description", t("tools.fullView.description"), "tools/ionicons-information-circle",
            "#5856D6",     description.toString(),          {}};
    // An empty object still counts as input and gets its section; only a missing or null value is
    // left out.
    if (!input.isUndefined() && !input.isNull())
        sections << FullViewSection{
            "input", t("tools.fullView.inputParams"), "tools/ionicons-log-in", "#5856D6", indentedJson(input),
            {}};
    // A result that arrives in any other state, such as "running", gets no section of its own and
    // is seen only in the raw JSON.
    if (state == u"completed" && hasResult)
        sections << FullViewSection{"output",  t("tools.fullView.output"), "tools/ionicons-log-out",
                                    "#34C759", printedValue(result),       {}};
    if (state == u"error" && hasResult)
        sections << FullViewSection{"error",   t("tools.fullView.error"), "tools/ionicons-close-circle",
                                    "#FF3B30", printedValue(result),      {}};
    // Excludes the output section above, as `hasResult` decides between them. An "error" call
    // without a result gets neither an error section nor this one.
    if (state == u"completed" && !hasResult)
        sections << FullViewSection{
            "completed", t("tools.fullView.completed"), "tools/ionicons-checkmark-circle", "#34C759",
            {},          t("tools.fullView.noOutput")};
    if (devMode) {
        QJsonObject raw;
        // Each listed key is always written, with null for a missing one: inserting the Undefined
        // that value() returns would drop the key. QJsonObject sorts its keys, so the order of
        // this list does not affect the printed order.
        for (const char* key : {"name", "state", "description", "input", "result", "createdAt", "startedAt",
                                "completedAt", "permission"})
            raw.insert(QLatin1String(key), toolMap.contains(QLatin1String(key))
                                               ? toolMap.value(QLatin1String(key))
                                               : QJsonValue());
        raw.insert("messages", messages);
        sections << FullViewSection{"raw",
                                    t("tools.fullView.rawJsonDevMode"),
                                    "tools/ionicons-code-slash",
                                    "#FF9500",
                                    indentedJson(raw),
                                    {}};
    }
    return sections;
}

} // namespace tandry
