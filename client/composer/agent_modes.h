#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace tandry::composer {

// Which lists of modes the composer offers: Codex's, the managed-model ("ccr") variant of Claude's, or
// Claude's.
enum class Flavour { Claude, Codex, Ccr };

// The session metadata's flavour when there is one, else the agent type of the new-session screen.
Flavour flavourOf(const QString& metadataFlavour, const QString& agentType);

struct ModeOption {
    QString value;
    QString labelKey; // translation key of the panel row
};

struct PermissionOption {
    QString value;
    QString labelKey; // panel row
    QString badgeKey; // status line badge
};

// Permission modes in panel and Shift+Tab order.
const QList<PermissionOption>& permissionModes(Flavour flavour);
QString permissionTitleKey(Flavour flavour);

struct PermissionBadge {
    QString key;    // empty for a mode outside the flavour's list
    QString colour; // theme colour name, chosen by the value whatever the flavour
};
PermissionBadge permissionBadge(Flavour flavour, const QString& mode);

// Effort is offered only to the Claude flavour.
const QList<ModeOption>& effortModes(Flavour flavour);
inline QString effortTitleKey() {
    return QStringLiteral("agentInput.effort.title");
}

// Model modes of the panel; none for the managed-model variant, which shows a note instead.
const QList<ModeOption>& modelModes(Flavour flavour);
QString modelTitleKey(Flavour flavour);
QString modelNoteKey(Flavour flavour); // empty unless the variant manages its model
// The mode a panel marks when none is given.
QString defaultModelMode(Flavour flavour);

// Shift+Tab: the permission mode after `current` (missing counts as "default", unknown gives the first).
QString nextPermissionMode(Flavour flavour, const QString& current);
// Ctrl+M: the next model of the flavour's short cycle; nullopt for the managed-model variant.
std::optional<QString> nextModelMode(Flavour flavour, const QString& current);

// The translation key of the agent chip for an agent type.
QString agentLabelKey(const QString& agentType);

// Tokens in the model's context window.
int contextWindowSize(const QString& metadataFlavour, const QString& agentType, const QString& modelMode);

struct ContextWarning {
    int percentLeft = 0;
    bool critical = false;
};
// Shown when 10 % or less of the window is left (critical at 5 % or less), or always when asked; never
// without a context size.
std::optional<ContextWarning> contextWarning(double contextSize, int windowSize, bool alwaysShow);

} // namespace tandry::composer
