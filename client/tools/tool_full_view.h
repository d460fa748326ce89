#pragma once

#include "store/message.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The message screen's parts for a tool call: its header, its state mark and, for tools without a full view
// of their own, the generic sections.
namespace tandry {

struct ToolHeaderText {
    QString title;    // the catalogue's title (without session metadata), else the raw tool name
    QString subtitle; // the catalogue's subtitle, else empty
    QString
        icon; // "tools/<set>-<name>", the module's copy of the icon; a generic tool icon for unknown tools
    bool operator==(const ToolHeaderText&) const = default;
};
ToolHeaderText toolHeaderText(const ToolCall& tool);

// The header's state mark: "waiting" while the call waits for the user's consent (`permissionStatus`
// "pending"), else "running" a spinner, "completed" a tick, "error" a cross, otherwise nothing.
QString toolStatusMark(const QString& state, const QString& permissionStatus = {});

struct FullViewSection {
    QString key;   // "description", "input", "output", "error", "completed", "raw"
    QString title; // translated heading; empty for "completed"
    QString icon;
    QString colour;
    QString text;   // the section's text (JSON indented by 2 where the value is not a text)
    QString detail; // "completed": the second line
    bool operator==(const FullViewSection&) const = default;
};
// The generic full view's sections in order; the raw JSON only with the developer mode on.
QList<FullViewSection> fullViewSections(const QJsonObject& toolMap, const QJsonArray& messages, bool devMode);

// A value as the generic views print it: a text as it is, anything else as JSON indented by 2.
QString printedValue(const QJsonValue& value);

} // namespace tandry
