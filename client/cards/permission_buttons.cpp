/*
 * Builds the answer buttons for a tool call that asks for permission, and turns the key of a
 * pressed button into the answer to send. permissionStyle() chooses between two sets of buttons,
 * and permissionButtons() builds the set and marks the button that matches an answer already
 * given. permissionAnswer() reads the same keys back, so a key added to a set needs a branch there
 * too. toolPattern() serves both directions: the pattern sent with dontAskAgain is looked for
 * later among the allowed tools.
 */
#include "cards/permission_buttons.h"

#include "text/translations.h"

#include <QJsonObject>

namespace tandry {

PermissionStyle permissionStyle(const QString& toolName, const QString& flavor) {
    // Either sign is enough: a name such as "CodexBash" selects this style whatever the flavor
    // says.
    if (flavor == QLatin1String("codex") || toolName.startsWith(QLatin1String("Codex")))
        return PermissionStyle::Codex;
    return PermissionStyle::Claude;
}

// The two plan-exit names count as edits, so their calls offer allowAllEdits instead of
// dontAskAgain.
bool isEditTool(const QString& toolName) {
    static const QStringList edits{QStringLiteral("Edit"),           QStringLiteral("MultiEdit"),
                                   QStringLiteral("Write"),          QStringLiteral("NotebookEdit"),
                                   QStringLiteral("exit_plan_mode"), QStringLiteral("ExitPlanMode")};
    return edits.contains(toolName);
}

QString toolPattern(const QString& toolName, const QJsonValue& input) {
    // A command "git status" gives "Bash(git status)", which keeps the command in the pattern;
    // without a text command the bare tool name is used.
    if (toolName == QLatin1String("Bash")) {
        const QJsonValue command = input.toObject().value(QStringLiteral("command"));
        if (command.isString())
            return QStringLiteral("Bash(") + command.toString() + QLatin1Char(')');
    }
    return toolName;
}

bool mayAnswerPermissions(const QJsonObject& sessionRecord) {
    const QJsonValue shared = sessionRecord.value(QStringLiteral("shared"));
    // A record with no shared object may answer. Once there is one, a missing or different role
    // means no.
    if (!shared.isObject())
        return true;
    return shared.toObject().value(QStringLiteral("role")).toString() == QLatin1String("collaborator");
}

namespace {

QList<PermissionButton> claudeButtons(const QString& toolName, const QJsonValue& input,
                                      const ToolPermission& permission) {
    QList<PermissionButton> rows{
        {QStringLiteral("yes"), t(QStringLiteral("common.yes")), QStringLiteral("allow")}};
    // The middle row depends on the tool. A call without a name gets just yes and no, as there is
    // no name to build a pattern from.
    if (isEditTool(toolName))
        rows.append({QStringLiteral("allowAllEdits"),
                     t(QStringLiteral("claude.permissions.yesAllowAllEdits")), QStringLiteral("allowAll")});
    else if (!toolName.isEmpty())
        rows.append({QStringLiteral("dontAskAgain"), t(QStringLiteral("claude.permissions.yesForTool")),
                     QStringLiteral("allowAll")});
    rows.append(
        {QStringLiteral("no"), t(QStringLiteral("claude.permissions.noTellClaude")), QStringLiteral("deny")});

    QString marked;
    if (permission.status == QLatin1String("approved")) {
        const QStringList allowed = permission.allowedTools.value_or(QStringList());
        // The bare name and the full pattern both count, so an approval listing "Bash" marks the
        // same button as one listing this exact command.
        const bool toolAllowed = allowed.contains(toolName) || allowed.contains(toolPattern(toolName, input));
        // These conditions mirror those that chose the middle row, so the marked key has a row to
        // match. An edit tool found among the allowed tools but without acceptEdits falls through
        // to yes.
        if (permission.mode == QStringLiteral("acceptEdits") && isEditTool(toolName))
            marked = QStringLiteral("allowAllEdits");
        else if (toolAllowed && !isEditTool(toolName) && !toolName.isEmpty())
            marked = QStringLiteral("dontAskAgain");
        else
            marked = QStringLiteral("yes");
    } else if (permission.status == QLatin1String("denied")) {
        marked = QStringLiteral("no");
    }
    // A request neither approved nor denied keeps its rows unmarked and unfaded.
    if (marked.isEmpty())
        return rows;
    for (PermissionButton& row : rows) {
        row.marked = row.key == marked;
        row.faded = !row.marked;
    }
    return rows;
}

QList<PermissionButton> codexButtons(const ToolPermission& permission) {
    QList<PermissionButton> rows{
        {QStringLiteral("approved"), t(QStringLiteral("common.yes")), QStringLiteral("allow")},
        {QStringLiteral("approvedForSession"), t(QStringLiteral("codex.permissions.yesForSession")),
         QStringLiteral("allowAll")},
        {QStringLiteral("abort"), t(QStringLiteral("codex.permissions.stopAndExplain")),
         QStringLiteral("deny")}};
    const QString decision = permission.decision.value_or(QString());
    QString marked;
    if (permission.status == QLatin1String("approved")) {
        // An approval that carries no decision counts as a plain yes; one with an unknown decision
        // marks nothing.
        if (decision.isEmpty() || decision == QLatin1String("approved"))
            marked = QStringLiteral("approved");
        else if (decision == QLatin1String("approved_for_session"))
            marked = QStringLiteral("approvedForSession");
    } else if (permission.status == QLatin1String("denied") && decision == QLatin1String("abort")) {
        // A denial needs the abort decision to be marked; with another decision, or none, the rows
        // stay as they were built.
        marked = QStringLiteral("abort");
    }
    if (marked.isEmpty())
        return rows;
    for (PermissionButton& row : rows) {
        row.marked = row.key == marked;
        row.faded = !row.marked;
    }
    return rows;
}

} // namespace

QList<PermissionButton> permissionButtons(PermissionStyle style, const QString& toolName,
                                          const QJsonValue& input, const ToolPermission& permission) {
    return style == PermissionStyle::Codex ? codexButtons(permission)
                                           : claudeButtons(toolName, input, permission);
}

std::optional<PermissionAnswer> permissionAnswer(const QString& key, const QString& toolName,
                                                 const QJsonValue& input) {
    PermissionAnswer answer;
    if (key == QLatin1String("yes")) {
        answer.allow = true;
    } else if (key == QLatin1String("allowAllEdits")) {
        answer.allow = true;
        answer.options.mode = QStringLiteral("acceptEdits");
        answer.setsAcceptEdits = true;
    } else if (key == QLatin1String("dontAskAgain")) {
        answer.allow = true;
        // For Bash with a text command this allows the pattern of that command, not the tool's
        // bare name.
        answer.options.allowTools = QStringList{toolPattern(toolName, input)};
    } else if (key == QLatin1String("no")) {
        answer.allow = false;
    } else if (key == QLatin1String("approved")) {
        answer.allow = true;
        answer.options.decision = QStringLiteral("approved");
    } else if (key == QLatin1String("approvedForSession")) {
        answer.allow = true;
        // The decision is spelled with underscores, unlike the button's key, and codexButtons()
        // compares against this spelling.
        answer.options.decision = QStringLiteral("approved_for_session");
    } else if (key == QLatin1String("abort")) {
        answer.allow = false;
        answer.options.decision = QStringLiteral("abort");
    } else {
        // An unknown key gives no answer at all, which a caller can tell apart from a refusal.
        return std::nullopt;
    }
    return answer;
}

} // namespace tandry
