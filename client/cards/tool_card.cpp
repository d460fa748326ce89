/*
 * Turns a tool call into plain values ready to draw: title, icon, mark and body texts.
 * toolCardState settles the title, the descriptor's values and the icon, then the mark, and last
 * the body, because later steps read or override minimal, noStatus and hideDefaultError from
 * earlier ones. Looks come from the descriptors in knownTools(), with fallbacks for names it
 * lacks. The result is a snapshot, so a call that changes state needs a fresh one.
 */
#include "cards/tool_card.h"

#include "cards/card_text.h"
#include "cards/mcp_title.h"
#include "cards/tool_use_error.h"

#include <QJsonObject>

namespace tandry {

namespace {

// Fallback icons. toolHeaderState uses kGenericTool even for an "mcp__" name; only toolCardState
// chooses kPuzzle.
const QString kPuzzle = QStringLiteral("ionicons/extension-puzzle-outline");
const QString kGenericTool = QStringLiteral("ionicons/construct-outline");

// Callers check that icon.name is not empty first, or the path would end in a bare slash.
QString iconPath(const ToolIcon& icon) {
    return icon.set + QLatin1Char('/') + icon.name;
}

// Only the first entry of parsed_cmd counts, so a read followed by a write gets the eye. An entry
// of another type gets the terminal, while a missing or empty list gives nullopt and leaves the
// choice to the descriptor.
std::optional<QString> codexCommandIcon(const ToolCall& tool) {
    if (tool.name != QLatin1String("CodexBash") || !tool.input.isObject())
        return std::nullopt;
    const QJsonArray parsed = tool.input.toValue().toObject().value(QStringLiteral("parsed_cmd")).toArray();
    if (parsed.isEmpty())
        return std::nullopt;
    const QString type = parsed.first().toObject().value(QStringLiteral("type")).toString();
    if (type == QLatin1String("read"))
        return QStringLiteral("octicons/eye");
    if (type == QLatin1String("write"))
        return QStringLiteral("octicons/file-diff");
    return QStringLiteral("octicons/terminal");
}

// Keeps the order of the parts. Qt's conversions turn a value of the wrong type into an empty
// object or string, so malformed parts drop out at the type or data test.
QList<ResultImage> resultImages(const QJsonValue& result) {
    QList<ResultImage> images;
    if (!result.isArray())
        return images;
    for (const QJsonValue& part : result.toArray()) {
        const QJsonObject object = part.toObject();
        if (object.value(QStringLiteral("type")).toString() != QLatin1String("image"))
            continue;
        const QJsonObject source = object.value(QStringLiteral("source")).toObject();
        const QString data = source.value(QStringLiteral("data")).toString();
        if (data.isEmpty())
            continue;
        const QString mime = source.value(QStringLiteral("media_type")).toString();
        images.append({mime.isEmpty() ? QStringLiteral("image/png") : mime, data});
    }
    return images;
}

} // namespace

QString markName(ToolCardState::Mark mark) {
    // There is no default label, so a compiler can warn when a new Mark has no case here.
    switch (mark) {
    case ToolCardState::Mark::Spinner:
        return QStringLiteral("spinner");
    case ToolCardState::Mark::Waiting:
        return QStringLiteral("waiting");
    case ToolCardState::Mark::Removed:
        return QStringLiteral("removed");
    case ToolCardState::Mark::Alert:
        return QStringLiteral("alert");
    case ToolCardState::Mark::None:
        break;
    }
    return QStringLiteral("none");
}

ToolHeaderState toolHeaderState(const ToolCall& tool) {
    // Starts from the fallbacks and replaces each one the descriptor can supply, so an unknown
    // "mcp__" name stays raw here while toolCardState formats it.
    ToolHeaderState header{tool.name, QString(), kGenericTool};
    const auto& tools = knownTools();
    const auto found = tools.constFind(tool.name);
    if (found == tools.constEnd())
        return header;
    // The message screen has no session metadata at hand.
    if (found->title)
        header.title = found->title(tool, std::nullopt);
    if (found->extractSubtitle)
        header.subtitle = found->extractSubtitle(tool, std::nullopt).value_or(QString());
    if (!found->icon.name.isEmpty())
        header.icon = iconPath(found->icon);
    return header;
}

ToolCardState toolCardState(const ToolCall& tool, const ToolMetadata& metadata,
                            const QList<MessagePtr>& children) {
    ToolCardState card;
    const auto& tools = knownTools();
    const auto found = tools.constFind(tool.name);
    // Null for an unknown tool. It points into the container, so it must not outlive this call.
    const ToolDescriptor* descriptor = found == tools.constEnd() ? nullptr : &found.value();
    const bool isMcp = tool.name.startsWith(QLatin1String("mcp__"));

    // The prefix decides the title even when a descriptor exists; that descriptor can still supply
    // status, subtitle and icon.
    if (isMcp) {
        card.title = formatMCPTitle(tool.name);
        card.minimal = true;
    } else if (descriptor && descriptor->title) {
        card.title = descriptor->title(tool, metadata);
    } else {
        card.title = tool.name;
    }
    if (descriptor) {
        if (descriptor->extractStatus)
            card.status = descriptor->extractStatus(tool, metadata).value_or(QString());
        if (descriptor->extractSubtitle)
            card.subtitle = descriptor->extractSubtitle(tool, metadata).value_or(QString());
        // A descriptor with this function has the last word, so it can turn off the minimal set
        // for an MCP tool above.
        if (descriptor->minimal)
            card.minimal = descriptor->isMinimal(tool, children);
        card.noStatus = descriptor->noStatus;
        card.hideDefaultError = descriptor->hideDefaultError;
    }

    // Comes before the descriptor's icon, so what the command does wins over the tool's general
    // icon.
    if (const auto codex = codexCommandIcon(tool)) {
        card.icon = *codex;
        card.iconIsKnown = true;
    } else if (descriptor && !descriptor->icon.name.isEmpty()) {
        card.icon = iconPath(descriptor->icon);
        card.iconIsKnown = true;
    } else {
        card.icon = isMcp ? kPuzzle : kGenericTool;
    }

    const QJsonValue result =
        tool.result.isUndefined() ? QJsonValue(QJsonValue::Undefined) : tool.result.toValue();
    const bool hasResult = !tool.result.isUndefined();
    const bool isError = tool.state == QLatin1String("error");
    // Wrapped error text in a call that is not in the error state does not count.
    card.isToolUseError = isError && parseToolUseErrorValue(result).isToolUseError;
    const QString permissionStatus = tool.permission ? tool.permission->status : QString();
    const bool refused =
        permissionStatus == QLatin1String("denied") || permissionStatus == QLatin1String("canceled");
    // A call that waits for the user's consent has not started: it says so, without a spinner or a clock.
    const bool waiting = permissionStatus == QLatin1String("pending");

    // The order is the priority. A denied call that also failed with a wrapped error is marked
    // Removed here and skips the next branch, so that branch does not force it to be minimal.
    if (refused) {
        card.mark = ToolCardState::Mark::Removed;
    } else if (card.isToolUseError) {
        card.mark = ToolCardState::Mark::Removed;
        card.minimal = true;
        card.hideDefaultError = true;
    } else if (waiting) {
        card.mark = ToolCardState::Mark::Waiting;
    } else if (tool.state == QLatin1String("running")) {
        // noStatus takes away only the spinner; showElapsed below does not look at it.
        card.mark = card.noStatus ? ToolCardState::Mark::None : ToolCardState::Mark::Spinner;
    } else if (isError) {
        card.mark = ToolCardState::Mark::Alert;
    }
    card.showElapsed = tool.state == QLatin1String("running") && !waiting;

    card.resultImages = resultImages(result);
    // A refused call gets no error box, even if its state is error and it has a result.
    const bool errorBox = isError && hasResult && !refused;
    card.errorText = errorBox ? resultText(result) : QString();
    // Reads hideDefaultError after the tool-use branch may have set it, so for such an error
    // errorText is filled but neither flag asks for the box.
    card.errorAfterView = errorBox && !card.hideDefaultError;
    card.genericErrorOnly = errorBox && !card.isToolUseError;
    // The generic texts are made only for a card that shows a body: most calls of a long session are minimal.
    if (!card.genericErrorOnly && !card.minimal) {
        if (!tool.input.isUndefined() && !tool.input.isNull())
            card.inputText = indentedJson(tool.input.toValue());
        // One collected image is enough to suppress the text output, even if the result also has
        // text parts.
        card.showOutput =
            tool.state == QLatin1String("completed") && hasResult && card.resultImages.isEmpty();
        if (card.showOutput)
            card.outputText = resultText(result);
    }
    return card;
}

} // namespace tandry
