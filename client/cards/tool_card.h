#pragma once

#include "store/known_tools.h"
#include "store/message.h"

#include <QJsonArray>
#include <QString>

namespace tandry {

// An image part of a tool's result.
struct ResultImage {
    QString mimeType;
    QString data; // base64
    bool operator==(const ResultImage&) const = default;
};

// Everything a tool card decides before it is drawn.
struct ToolCardState {
    enum class Mark { None, Spinner, Waiting, Removed, Alert };

    QString title;
    QString status;   // after the title, when not empty
    QString subtitle; // below the title, when not empty
    QString icon;     // "octicons/terminal", "ionicons/extension-puzzle-outline", ...
    bool iconIsKnown =
        false; // a known tool's icon is drawn in the text colour, the fallback in the secondary
    bool minimal = false;
    bool noStatus = false;
    bool hideDefaultError = false;
    bool isToolUseError = false;
    Mark mark = Mark::None;
    bool showElapsed = false; // while running, not while waiting for consent

    QList<ResultImage> resultImages;
    // The generic body (no specialised view): either only the error box, or input and output.
    bool genericErrorOnly = false;
    QString inputText;  // empty: no input section
    QString outputText; // empty with showOutput false: no output section
    bool showOutput = false;
    // After a specialised view: the error box.
    bool errorAfterView = false;
    QString errorText;
};

ToolCardState toolCardState(const ToolCall& tool, const ToolMetadata& metadata,
                            const QList<MessagePtr>& children);

QString markName(ToolCardState::Mark mark); // "none", "spinner", "waiting", "removed", "alert"

// The title of the message screen's navigation bar: the known tool's icon, title and subtitle, or the raw
// name with a generic icon.
struct ToolHeaderState {
    QString title;
    QString subtitle;
    QString icon;
};
ToolHeaderState toolHeaderState(const ToolCall& tool);

} // namespace tandry
