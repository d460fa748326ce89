/*
 * Holds the tables of permission, model and effort modes as plain functions without state of their
 * own. flavourOf turns two strings into a Flavour, and that value then picks the option list, the
 * titles, the default and the cycling order. Labels, titles and badges are translation keys rather
 * than display text, so wording changes elsewhere. The context size rules at the end work from the
 * raw strings and numbers instead of a Flavour.
 */
#include "composer/agent_modes.h"

#include <QtMath>

namespace tandry::composer {

namespace {

const QString kDefault = QStringLiteral("default");

QList<PermissionOption> claudePermissions() {
    const QString p = QStringLiteral("agentInput.permissionMode.");
    return {
        {kDefault, p + "default", p + "default"},
        {"acceptEdits", p + "acceptEdits", p + "badgeAcceptAllEdits"},
        {"plan", p + "plan", p + "badgePlanMode"},
        {"bypassPermissions", p + "bypassPermissions", p + "badgeBypassAllPermissions"},
    };
}

QList<PermissionOption> codexPermissions() {
    const QString p = QStringLiteral("agentInput.codexPermissionMode.");
    return {
        {kDefault, p + "default", p + "default"},
        {"read-only", p + "readOnly", p + "badgeReadOnly"},
        {"safe-yolo", p + "safeYolo", p + "badgeSafeYolo"},
        {"yolo", p + "yolo", p + "badgeYolo"},
    };
}

QList<ModeOption> claudeModels() {
    const QString p = QStringLiteral("agentInput.model.");
    return {{kDefault, p + "default"},
            {"opus", p + "opus"},
            {"fable", p + "fable"},
            {"sonnet", p + "sonnet"},
            {"haiku", p + "haiku"}};
}

// The order here is the panel's order, so "default" sits fourth. Its label comes from the Claude
// key group because both flavours share that wording.
QList<ModeOption> codexModels() {
    const QString p = QStringLiteral("agentInput.codexModel.");
    return {{"gpt-5-codex-high", p + "gpt5CodexHigh"}, {"gpt-5-codex-medium", p + "gpt5CodexMedium"},
            {"gpt-5-codex-low", p + "gpt5CodexLow"},   {kDefault, QStringLiteral("agentInput.model.default")},
            {"gpt-5-minimal", p + "gpt5Minimal"},      {"gpt-5-low", p + "gpt5Low"},
            {"gpt-5-medium", p + "gpt5Medium"},        {"gpt-5-high", p + "gpt5High"}};
}

QList<ModeOption> efforts() {
    const QString p = QStringLiteral("agentInput.effort.");
    return {{kDefault, p + "default"}, {"low", p + "low"},     {"medium", p + "medium"},
            {"high", p + "high"},      {"xhigh", p + "xhigh"}, {"max", p + "max"}};
}

} // namespace

// Either argument can decide, and codex is tested first: metadata "ccr" with agent type "codex"
// gives Codex. Empty or unknown strings in both give Claude.
Flavour flavourOf(const QString& metadataFlavour, const QString& agentType) {
    if (metadataFlavour == u"codex" || agentType == u"codex")
        return Flavour::Codex;
    if (metadataFlavour == u"ccr" || agentType == u"ccr")
        return Flavour::Ccr;
    return Flavour::Claude;
}

// Ccr shares the Claude list. The lists are built on the first call and live until the program
// ends, so callers may keep the returned reference.
const QList<PermissionOption>& permissionModes(Flavour flavour) {
    static const QList<PermissionOption> claude = claudePermissions();
    static const QList<PermissionOption> codex = codexPermissions();
    return flavour == Flavour::Codex ? codex : claude;
}

QString permissionTitleKey(Flavour flavour) {
    return flavour == Flavour::Codex ? QStringLiteral("agentInput.codexPermissionMode.title")
                                     : QStringLiteral("agentInput.permissionMode.title");
}

// The colour is looked up by value alone, the key only within the flavour's list. "yolo" under
// Claude therefore gets the colour "permission.yolo" and an empty key, while "default" gets its
// key and keeps "textSecondary".
PermissionBadge permissionBadge(Flavour flavour, const QString& mode) {
    static const QList<QPair<QString, QString>> colours{
        {"acceptEdits", "permission.acceptEdits"},  {"plan", "permission.plan"},
        {"bypassPermissions", "permission.bypass"}, {"read-only", "permission.readOnly"},
        {"safe-yolo", "permission.safeYolo"},       {"yolo", "permission.yolo"}};
    PermissionBadge badge{{}, QStringLiteral("textSecondary")};
    for (const auto& [value, colour] : colours)
        if (value == mode)
            badge.colour = colour;
    for (const PermissionOption& option : permissionModes(flavour))
        if (option.value == mode)
            badge.key = option.badgeKey;
    return badge;
}

const QList<ModeOption>& effortModes(Flavour flavour) {
    static const QList<ModeOption> claude = efforts();
    static const QList<ModeOption> none;
    return flavour == Flavour::Claude ? claude : none;
}

const QList<ModeOption>& modelModes(Flavour flavour) {
    static const QList<ModeOption> claude = claudeModels();
    static const QList<ModeOption> codex = codexModels();
    static const QList<ModeOption> none;
    // With no default label, a compiler that checks enum switches can point out a newly added
    // flavour here.
    switch (flavour) {
    case Flavour::Codex:
        return codex;
    case Flavour::Ccr:
        return none;
    case Flavour::Claude:
        break;
    }
    return claude;
}

QString modelTitleKey(Flavour flavour) {
    switch (flavour) {
    case Flavour::Codex:
        return QStringLiteral("agentInput.codexModel.title");
    case Flavour::Ccr:
        return QStringLiteral("agentInput.ccrModel.title");
    case Flavour::Claude:
        break;
    }
    return QStringLiteral("agentInput.model.title");
}

QString modelNoteKey(Flavour flavour) {
    return flavour == Flavour::Ccr ? QStringLiteral("agentInput.ccrModel.managed") : QString();
}

// nextModelMode starts from this value when no mode is set, so it has to stay in that function's
// cycle.
QString defaultModelMode(Flavour flavour) {
    return flavour == Flavour::Codex ? QStringLiteral("gpt-5-codex-high") : kDefault;
}

QString nextPermissionMode(Flavour flavour, const QString& current) {
    const QList<PermissionOption>& modes = permissionModes(flavour);
    const QString mode = current.isEmpty() ? kDefault : current;
    // The modulo wraps the last mode round to the first: under Codex, "yolo" at index 3 gives (3 +
    // 1) % 4 = 0, which is "default".
    for (qsizetype i = 0; i < modes.size(); ++i)
        if (modes[i].value == mode)
            return modes[(i + 1) % modes.size()].value;
    return modes.first().value;
}

std::optional<QString> nextModelMode(Flavour flavour, const QString& current) {
    // Shorter than the Codex panel list: a mode such as "gpt-5-high" can be picked there but is
    // not in this cycle, so the next step from it is the first entry. An empty mode counts as
    // "gpt-5-codex-high" and moves on to "gpt-5-codex-medium".
    static const QStringList codex{"gpt-5-codex-high", "gpt-5-codex-medium", "gpt-5-codex-low", "default"};
    static const QStringList claude{"default", "opus", "fable", "sonnet", "haiku"};
    if (flavour == Flavour::Ccr)
        return std::nullopt;
    const QStringList& cycle = flavour == Flavour::Codex ? codex : claude;
    const QString mode = current.isEmpty() ? defaultModelMode(flavour) : current;
    const qsizetype at = cycle.indexOf(mode);
    return at < 0 ? cycle.first() : cycle[(at + 1) % cycle.size()];
}

// Only these three types are appended to the prefix; an unknown type would otherwise yield a key
// of its own, so it falls back to Claude's.
QString agentLabelKey(const QString& agentType) {
    if (agentType == u"codex" || agentType == u"ccr" || agentType == u"pi")
        return QStringLiteral("agentInput.agent.") + agentType;
    return QStringLiteral("agentInput.agent.claude");
}

int contextWindowSize(const QString& metadataFlavour, const QString& agentType, const QString& modelMode) {
    // Tested before the model, so "default" means 200000 here but 1000000 further down. "qwen"
    // counts only when it comes from the metadata.
    if (metadataFlavour == u"codex" || agentType == u"codex" || metadataFlavour == u"qwen")
        return 200000;
    static const QStringList large{"opus", "fable", "sonnet", "adaptiveUsage", "default"};
    return large.contains(modelMode) ? 1000000 : 200000;
}

std::optional<ContextWarning> contextWarning(double contextSize, int windowSize, bool alwaysShow) {
    // Written as a negation so that NaN is refused too; the window check keeps the division below
    // from dividing by zero.
    if (!(contextSize > 0) || windowSize <= 0)
        return std::nullopt;
    const double used = contextSize / windowSize * 100.0;
    // A context larger than its window would give a negative remainder; it is held at 0 and
    // reported as critical.
    const double remaining = qBound(0.0, 100.0 - used, 100.0);
    const int percent = int(std::lround(remaining));
    // The limits are compared with the unrounded remainder. 189200 of 200000 leaves about 5.4, so
    // 5 is shown but not marked critical; 10.4 left shows nothing unless alwaysShow is set.
    if (remaining <= 5)
        return ContextWarning{percent, true};
    if (remaining <= 10 || alwaysShow)
        return ContextWarning{percent, false};
    return std::nullopt;
}

} // namespace tandry::composer
