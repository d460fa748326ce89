#pragma once

#include "encryption/schema.h"
#include "store/message.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace tandry {

struct ToolIcon {
    QString set;  // "octicons" or "ionicons"
    QString name; // e.g. "terminal", "globe-outline"
};

using ToolMetadata = std::optional<QJsonObject>; // the session's metadata, for relative paths
using ToolText = std::function<QString(const ToolCall&, const ToolMetadata&)>;
using ToolOptionalText = std::function<std::optional<QString>(const ToolCall&, const ToolMetadata&)>;

// How the client shows one known tool: its title, icon, how much of it, how its input and result are checked
// before a specialised view uses them, and whether it can change files.
struct ToolDescriptor {
    ToolText title;
    ToolIcon icon;
    std::function<bool(const ToolCall&, const QList<MessagePtr>& children)> minimal; // unset: never minimal
    bool noStatus = false;
    bool hideDefaultError = false;
    bool isMutable = false;
    schema::Schema input = schema::any();
    std::optional<schema::Schema> result;
    ToolOptionalText extractDescription;
    ToolOptionalText extractSubtitle;
    ToolOptionalText extractStatus;

    bool isMinimal(const ToolCall& tool, const QList<MessagePtr>& children) const {
        return minimal && minimal(tool, children);
    }
};

// The 21 tools the client knows by name.
const QHash<QString, ToolDescriptor>& knownTools();

// True for a tool that can change the user's files, and for any tool the client does not know.
bool isMutableTool(const QString& name);

} // namespace tandry
