#pragma once

#include "composer/agent_modes.h"

#include <QObject>
#include <QVariant>

namespace tandry::composer {

// The composer's modes for QML: the flavour's option lists, the badge, the context warning, the chip label
// and the keyboard rules, all following the properties the composer is given.
class AgentModesModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant metadata MEMBER m_metadata NOTIFY changed)
    Q_PROPERTY(QString agentType MEMBER m_agentType NOTIFY changed)
    Q_PROPERTY(QString permissionMode MEMBER m_permissionMode NOTIFY changed)
    Q_PROPERTY(QString modelMode MEMBER m_modelMode NOTIFY changed)
    Q_PROPERTY(QString effortMode MEMBER m_effortMode NOTIFY changed)
    Q_PROPERTY(QVariant usageData MEMBER m_usage NOTIFY changed)
    Q_PROPERTY(bool alwaysShowContextSize MEMBER m_alwaysShowContextSize NOTIFY changed)

    Q_PROPERTY(QString flavour READ flavourName NOTIFY changed)
    Q_PROPERTY(QString permissionTitleKey READ permissionTitleKey NOTIFY changed)
    Q_PROPERTY(QVariantList permissionOptions READ permissionOptions NOTIFY changed)
    Q_PROPERTY(QString badgeKey READ badgeKey NOTIFY changed)
    Q_PROPERTY(QString badgeColour READ badgeColour NOTIFY changed)
    Q_PROPERTY(QVariantList effortOptions READ effortOptions NOTIFY changed)
    Q_PROPERTY(QString currentEffort READ currentEffort NOTIFY changed)
    Q_PROPERTY(QString modelTitleKey READ modelTitleKey NOTIFY changed)
    Q_PROPERTY(QVariantList modelOptions READ modelOptions NOTIFY changed)
    Q_PROPERTY(QString modelNoteKey READ modelNoteKey NOTIFY changed)
    Q_PROPERTY(QString currentModel READ currentModel NOTIFY changed)
    Q_PROPERTY(QString currentPermission READ currentPermission NOTIFY changed)
    Q_PROPERTY(QString agentLabelKey READ agentLabelKey NOTIFY changed)
    // -1 when no warning shows.
    Q_PROPERTY(int contextPercentLeft READ contextPercentLeft NOTIFY changed)
    Q_PROPERTY(bool contextCritical READ contextCritical NOTIFY changed)

public:
    using QObject::QObject;

    QString flavourName() const;
    QString permissionTitleKey() const { return composer::permissionTitleKey(flavour()); }
    QVariantList permissionOptions() const;
    QString badgeKey() const { return permissionBadge(flavour(), m_permissionMode).key; }
    QString badgeColour() const { return permissionBadge(flavour(), m_permissionMode).colour; }
    QVariantList effortOptions() const;
    QString currentEffort() const;
    QString modelTitleKey() const { return composer::modelTitleKey(flavour()); }
    QVariantList modelOptions() const;
    QString modelNoteKey() const { return composer::modelNoteKey(flavour()); }
    QString currentModel() const;
    QString currentPermission() const;
    QString agentLabelKey() const { return composer::agentLabelKey(m_agentType); }
    int contextPercentLeft() const;
    bool contextCritical() const;

    // The mode Shift+Tab moves to.
    Q_INVOKABLE QString nextPermissionMode() const;
    // The mode Ctrl+M moves to; empty when the model is managed elsewhere.
    Q_INVOKABLE QString nextModelMode() const;
    // What a key does in the text field: "default", "previous", "next", "apply", "consume", "abort", "send"
    // or "permission".
    Q_INVOKABLE QString keyAction(int key, bool shift, int suggestionCount, bool abortAllowed, bool aborting,
                                  bool canChangePermission, const QString& text) const;

signals:
    void changed();

private:
    Flavour flavour() const;
    QString metadataFlavour() const;
    std::optional<ContextWarning> warning() const;

    QVariant m_metadata;
    QString m_agentType;
    QString m_permissionMode;
    QString m_modelMode;
    QString m_effortMode;
    QVariant m_usage;
    bool m_alwaysShowContextSize = false;
};

} // namespace tandry::composer
