#pragma once

#include "store/message.h"
#include "sync/operations.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace tandry {

enum class PermissionStyle { Claude, Codex };

// Codex buttons for a Codex session or a tool whose name begins with "Codex"; Claude buttons otherwise.
PermissionStyle permissionStyle(const QString& toolName, const QString& flavor);
bool isEditTool(const QString& toolName);
// What "don't ask again" allows: the tool name, or "Bash(<command>)" for a Bash command.
QString toolPattern(const QString& toolName, const QJsonValue& input);

// Whether this account may answer a session's permission requests: its own sessions, and those shared with it
// as a collaborator (a viewer only looks).
bool mayAnswerPermissions(const QJsonObject& sessionRecord);

// One answer row of the prompt. Keys: "yes", "allowAllEdits", "dontAskAgain", "no" (Claude) and "approved",
// "approvedForSession", "abort" (Codex).
struct PermissionButton {
    QString key;
    QString label;
    QString colour;      // "allow", "allowAll" or "deny": the theme's permission button colours
    bool marked = false; // the answer that was given
    bool faded = false;
    bool operator==(const PermissionButton&) const = default;
};

QList<PermissionButton> permissionButtons(PermissionStyle style, const QString& toolName,
                                          const QJsonValue& input, const ToolPermission& permission);

// What a button sends: allow or deny, with the options of the permission call.
struct PermissionAnswer {
    bool allow = false;
    PermissionOptions options;
    bool setsAcceptEdits = false; // the session's permission mode becomes "acceptEdits" after success
};

std::optional<PermissionAnswer> permissionAnswer(const QString& key, const QString& toolName,
                                                 const QJsonValue& input);

} // namespace tandry
