/*
 * Works out the fields that each tool view draws and packs them into one JSON map. toolViewContent
 * parses the call once, picks a branch by the view's name and copies the matching helper's plain
 * struct or text into the map. The helpers read the input through validatedInput, so input that
 * fails its schema looks like missing fields and brings up the fallback texts. commandLines stands
 * apart from that path: it takes streams such as those of bashStreams and decides which lines of a
 * command block appear.
 */
#include "tools/tool_view_content.h"

#include "sync/outgoing_message.h"
#include "text/translations.h"
#include "tools/codex_diff.h"
#include "tools/tool_call_json.h"

#include <QJsonDocument>

namespace tandry {
namespace {

// The fallback replaces a missing or mistyped field only; an empty text is returned as it is.
QString textOr(const QJsonObject& object, const char* key, const QString& fallback = {}) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : fallback;
}

QJsonArray todoArray(const QList<TodoLine>& lines) {
    QJsonArray array;
    for (const TodoLine& line : lines)
        array.append(QJsonObject{{"content", line.content},
                                 {"status", line.status},
                                 {"mark", line.mark},
                                 {"colour", line.colour},
                                 {"struck", line.struck}});
    return array;
}

// An absent text becomes JSON null, so a view can tell it from a stream that was given but empty.
QJsonValue optionalValue(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue();
}

} // namespace

DiffTexts editTexts(const ToolCall& tool) {
    const QJsonObject input = validatedInput(tool);
    // A missing string counts as empty, so an edit with only a new string still yields a usable
    // pair.
    return {trimIdent(textOr(input, "old_string")), trimIdent(textOr(input, "new_string"))};
}

QList<EditPart> multiEditParts(const ToolCall& tool) {
    // A missing or mistyped list gives an empty array, and so no parts.
    const QJsonArray edits = validatedInput(tool).value("edits").toArray();
    QList<EditPart> parts;
    for (qsizetype i = 0; i < edits.size(); ++i) {
        const QJsonObject edit = edits.at(i).toObject();
        // Headings count from 1: the first of three edits has `i` 0 and gets index 1, total 3.
        parts << EditPart{trimIdent(textOr(edit, "old_string")), trimIdent(textOr(edit, "new_string")),
                          edit.value("replace_all").toBool(),
                          t("tools.multiEdit.editNumber", {{"index", i + 1}, {"total", edits.size()}})};
    }
    return parts;
}

QString writeContent(const ToolCall& tool) {
    return textOr(validatedInput(tool), "content", QStringLiteral("<no contents>"));
}

QList<TodoLine> todoLines(const ToolCall& tool) {
    QJsonArray todos = validatedInput(tool).value("todos").toArray();
    // Until a valid result arrives, the input's list is shown. After that `newTodos` wins, even
    // when it is an empty list.
    if (const auto result = validatedResult(tool); result && result->toObject().value("newTodos").isArray())
        todos = result->toObject().value("newTodos").toArray();
    QList<TodoLine> lines;
    for (const QJsonValue& value : todos) {
        const QJsonObject todo = value.toObject();
        const QString status = todo.value("status").toString();
        TodoLine line;
        line.content = todo.value("content").toString();
        line.status = status;
        if (status == u"completed") {
            line.mark = QStringLiteral("☑ ");
            line.colour = QStringLiteral("#34C759");
            line.struck = true;
        } else {
            line.mark = QStringLiteral("☐ ");
            // Any status other than the two known ones, including an empty one, is drawn as
            // pending.
            line.colour = status == u"in_progress" ? QStringLiteral("#007AFF") : QStringLiteral("#666");
        }
        lines << line;
    }
    return lines;
}

QString planText(const ToolCall& tool) {
    return textOr(validatedInput(tool), "plan", QStringLiteral("<empty>"));
}

QString subCallTitle(const ToolCall& call, const ToolMetadata& metadata) {
    const auto it = knownTools().constFind(call.name);
    if (it == knownTools().constEnd())
        return call.name;
    // The most specific text wins: a description drawn from this very call, then the catalogue's
    // title, then the raw name. The extractor may return nothing, in which case the title is still
    // tried.
    if (it->extractDescription)
        if (const auto description = it->extractDescription(call, metadata))
            return *description;
    return it->title ? it->title(call, metadata) : call.name;
}

TaskSummary taskSummary(const QJsonArray& children, const ToolMetadata& metadata) {
    QList<TaskRow> all;
    for (const ToolCall& call : childToolCalls(children)) {
        // Calls in any other state are dropped before counting, so they do not add to `moreCount`
        // either.
        if (call.state == u"running" || call.state == u"completed" || call.state == u"error")
            all << TaskRow{subCallTitle(call, metadata), call.state};
    }
    TaskSummary summary;
    // With five calls, `shown` is 3, mid(2) keeps the last three in their order, and `moreCount`
    // is 2. With two calls, mid(0) keeps both and `moreCount` is 0, so `moreText` stays empty.
    const qsizetype shown = std::min<qsizetype>(3, all.size());
    summary.rows = all.mid(all.size() - shown);
    summary.moreCount = int(all.size() - shown);
    if (summary.moreCount > 0)
        summary.moreText = t("tools.taskView.moreTools", {{"count", summary.moreCount}});
    return summary;
}

QString bashCommand(const ToolCall& tool) {
    return textOr(validatedInput(tool), "command");
}

CommandStreams bashStreams(const ToolCall& tool) {
    CommandStreams streams;
    if (tool.result.isUndefined())
        return streams;
    const QJsonValue result = tool.result.toValue();
    if (result.isNull())
        return streams; // no result, not the text "null"
    // Results are read only in the two final states; while the call runs, all three streams stay
    // absent.
    if (tool.state == u"completed") {
        // A plain text is taken as the output before any validation, so it needs no result schema.
        if (result.isString()) {
            streams.standardOutput = result.toString();
        } else if (const auto valid = validatedResult(tool); valid && valid->isObject()) {
            const QJsonObject object = valid->toObject();
            // Each stream is copied only when it is a text. A valid object with neither leaves
            // both absent, which commandLines treats as nothing given.
            if (object.value("stdout").isString())
                streams.standardOutput = object.value("stdout").toString();
            if (object.value("stderr").isString())
                streams.standardError = object.value("stderr").toString();
        } else {
            // Reached when the result did not validate as an object: it is printed as compact JSON
            // rather than lost. A scalar is wrapped in a list because QJsonDocument cannot hold it
            // alone.
            const QJsonDocument document = result.isArray()    ? QJsonDocument(result.toArray())
                                           : result.isObject() ? QJsonDocument(result.toObject())
                                                               : QJsonDocument(QJsonArray{result});
            QString json = QString::fromUtf8(document.toJson(QJsonDocument::Compact));
            // Removes the wrapping brackets: "[true]" has six characters, and mid(1, 4) leaves
            // "true".
            if (!result.isArray() && !result.isObject())
                json = json.mid(1, json.size() - 2); // a bare number, boolean or null
            streams.standardOutput = json;
        }
    } else if (tool.state == u"error" && result.isString()) {
        streams.error = result.toString();
    }
    return streams;
}

CommandLines commandLines(const CommandStreams& streams, const std::optional<QString>& output,
                          bool hideEmptyOutput) {
    CommandLines lines;
    // Presence counts here, not content: an empty but present stream is enough to make `output`
    // ignored.
    const bool given = streams.standardOutput || streams.standardError || streams.error;
    if (given) {
        const auto blank = [](const std::optional<QString>& text) {
            return !text || text->trimmed().isEmpty();
        };
        if (!blank(streams.standardOutput))
            lines.standardOutput = *streams.standardOutput;
        if (!blank(streams.standardError))
            lines.standardError = *streams.standardError;
        // Tested for emptiness only, so an error of nothing but spaces is kept, while the two
        // outputs above are dropped when blank.
        if (streams.error && !streams.error->isEmpty())
            lines.error = *streams.error;
        const auto empty = [](const std::optional<QString>& text) {
            return !text || text->isEmpty();
        };
        // Stricter than `blank`: an output of "" brings up the notice, but an output of "\n" gives
        // neither a line nor the notice, because something was printed.
        if (empty(streams.standardOutput) && empty(streams.standardError) && empty(streams.error) &&
            !hideEmptyOutput)
            lines.emptyOutput = QStringLiteral("[Command completed with no output]");
    } else if (output) {
        lines.commandSuffix = QStringLiteral("\n---\n") + *output;
    }
    return lines;
}

QJsonObject toolViewContent(const QString& view, const QJsonObject& toolMap, const QJsonValue& metadataValue,
                            const QJsonArray& messages) {
    const ToolCall tool = toolCallFromJson(toolMap);
    const ToolMetadata metadata = metadataFromJson(metadataValue);
    // Set before the branches, so a view name that matches none still returns a map with its name.
    QJsonObject content{{"view", view}};
    if (view == u"EditView" || view == u"EditViewFull") {
        const DiffTexts texts = editTexts(tool);
        content.insert("oldText", texts.oldText);
        content.insert("newText", texts.newText);
    } else if (view == u"MultiEditView" || view == u"MultiEditViewFull") {
        QJsonArray edits;
        for (const EditPart& part : multiEditParts(tool))
            edits.append(QJsonObject{{"oldText", part.oldText},
                                     {"newText", part.newText},
                                     {"replaceAll", part.replaceAll},
                                     {"heading", part.heading}});
        content.insert("edits", edits);
    } else if (view == u"WriteView") {
        // With an empty old side, a diff of the two texts consists of additions only.
        content.insert("oldText", QString());
        content.insert("newText", writeContent(tool));
    } else if (view == u"TodoView") {
        content.insert("todos", todoArray(todoLines(tool)));
    } else if (view == u"ExitPlanToolView") {
        content.insert("plan", planText(tool));
    } else if (view == u"TaskView") {
        // The only branch that uses the child messages and the metadata; the others depend on the
        // call alone.
        const TaskSummary summary = taskSummary(messages, metadata);
        QJsonArray rows;
        for (const TaskRow& row : summary.rows)
            rows.append(QJsonObject{{"title", row.title}, {"state", row.state}});
        content.insert("rows", rows);
        content.insert("moreText", summary.moreText);
    } else if (view == u"CodexDiffView") {
        // A missing diff is passed to the parser as an empty text.
        const CodexDiff diff = parseCodexDiff(textOr(validatedInput(tool), "unified_diff"));
        content.insert("oldText", diff.oldText);
        content.insert("newText", diff.newText);
        content.insert("fileName", diff.fileName);
    } else if (view == u"BashViewFull") {
        const CommandStreams streams = bashStreams(tool);
        content.insert("command", bashCommand(tool));
        // The three stream keys are always present, with null for an absent stream.
        content.insert("stdout", optionalValue(streams.standardOutput));
        content.insert("stderr", optionalValue(streams.standardError));
        content.insert("error", optionalValue(streams.error));
        content.insert("running", tool.state == u"running");
    }
    return content;
}

} // namespace tandry
