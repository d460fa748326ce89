/*
 * Exposes the mode rules to QML as strings, lists and maps. Derived values are computed afresh on
 * each read from the member properties, with nothing cached, so the one changed signal is enough
 * to refresh every binding. Nearly all of them go through flavour(), which combines the metadata
 * with the agent type. The two "next" methods only return a mode; the caller has to store it.
 */
#include "composer/agent_modes_model.h"

#include "composer/key_rules.h"

#include <QVariantMap>

namespace tandry::composer {

namespace {

// A value that holds no map gives an empty one, so lookups in unset metadata or usage data end in
// an empty string or zero.
QVariantMap toMap(const QVariant& value) {
    return value.toMap();
}

// The map keys "value" and "labelKey" are what QML delegates read, so they must match
// permissionOptions() as well.
QVariantList optionList(const QList<ModeOption>& options) {
    QVariantList list;
    for (const ModeOption& option : options)
        list.append(QVariantMap{{QStringLiteral("value"), option.value},
                                {QStringLiteral("labelKey"), option.labelKey}});
    return list;
}

} // namespace

// The key is spelled "flavor" in the metadata, unlike the names used here.
QString AgentModesModel::metadataFlavour() const {
    return toMap(m_metadata).value(QStringLiteral("flavor")).toString();
}

Flavour AgentModesModel::flavour() const {
    return flavourOf(metadataFlavour(), m_agentType);
}

// Gives the resolved flavour, not the raw metadata text: an unrecognised string comes out as
// "claude".
QString AgentModesModel::flavourName() const {
    switch (flavour()) {
    case Flavour::Codex:
        return QStringLiteral("codex");
    case Flavour::Ccr:
        return QStringLiteral("ccr");
    case Flavour::Claude:
        break;
    }
    return QStringLiteral("claude");
}

// Leaves out the badge key, which QML gets for the current mode through badgeKey.
QVariantList AgentModesModel::permissionOptions() const {
    QVariantList list;
    for (const PermissionOption& option : permissionModes(flavour()))
        list.append(QVariantMap{{QStringLiteral("value"), option.value},
                                {QStringLiteral("labelKey"), option.labelKey}});
    return list;
}

QVariantList AgentModesModel::effortOptions() const {
    return optionList(effortModes(flavour()));
}

QString AgentModesModel::currentEffort() const {
    return m_effortMode.isEmpty() ? QStringLiteral("default") : m_effortMode;
}

QVariantList AgentModesModel::modelOptions() const {
    return optionList(modelModes(flavour()));
}

// Under Codex an unset mode marks "gpt-5-codex-high", elsewhere "default".
QString AgentModesModel::currentModel() const {
    return m_modelMode.isEmpty() ? defaultModelMode(flavour()) : m_modelMode;
}

QString AgentModesModel::currentPermission() const {
    return m_permissionMode.isEmpty() ? QStringLiteral("default") : m_permissionMode;
}

std::optional<ContextWarning> AgentModesModel::warning() const {
    const double contextSize = toMap(m_usage).value(QStringLiteral("contextSize")).toDouble();
    return contextWarning(contextSize, contextWindowSize(metadataFlavour(), m_agentType, m_modelMode),
                          m_alwaysShowContextSize);
}

// Zero is a real reading for a full window, so -1 stands for no warning.
int AgentModesModel::contextPercentLeft() const {
    const auto shown = warning();
    return shown ? shown->percentLeft : -1;
}

bool AgentModesModel::contextCritical() const {
    const auto shown = warning();
    return shown && shown->critical;
}

QString AgentModesModel::nextPermissionMode() const {
    // The qualifier is needed: inside the class the bare name finds this member, which hides the
    // free function.
    return composer::nextPermissionMode(flavour(), m_permissionMode);
}

QString AgentModesModel::nextModelMode() const {
    return composer::nextModelMode(flavour(), m_modelMode).value_or(QString());
}

QString AgentModesModel::keyAction(int key, bool shift, int suggestionCount, bool abortAllowed, bool aborting,
                                   bool canChangePermission, const QString& text) const {
    // The values fill KeyState by position, so their order must follow its fields; swapping two of
    // the bools would still compile.
    switch (composer::keyAction(
        {key, shift, suggestionCount, abortAllowed, aborting, canChangePermission, text})) {
    case KeyAction::SelectPrevious:
        return QStringLiteral("previous");
    case KeyAction::SelectNext:
        return QStringLiteral("next");
    case KeyAction::ApplySuggestion:
        return QStringLiteral("apply");
    case KeyAction::Consume:
        return QStringLiteral("consume");
    case KeyAction::Abort:
        return QStringLiteral("abort");
    case KeyAction::Send:
        return QStringLiteral("send");
    case KeyAction::NextPermissionMode:
        return QStringLiteral("permission");
    case KeyAction::FocusNext:
        return QStringLiteral("focusNext");
    case KeyAction::Default:
        break;
    }
    return QStringLiteral("default");
}

} // namespace tandry::composer
