#pragma once

#include "modalstackmodel.h"
#include "ui/modal.h"

#include <QJSValue>
#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

#include <memory>

namespace tandry {

// `Modal` for QML: opens dialogs (with JavaScript callbacks for the answers) and tells ModalHost.qml what to
// draw. The host is mounted while a ModalHost.qml exists (`mounted`), as the root layout mounts it once.
class ModalBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Modal)
    QML_SINGLETON
    Q_PROPERTY(bool mounted READ mounted WRITE setMounted NOTIFY mountedChanged)
    Q_PROPERTY(int count READ count NOTIFY stackChanged)
    Q_PROPERTY(QVariantMap top READ top NOTIFY stackChanged)
    // Every open dialog, oldest first, one row each (roles: config, isTop, modalId).
    Q_PROPERTY(QAbstractListModel* stack READ stack CONSTANT)

public:
    // No default arguments: QML must build the singleton through create(), which a default constructor
    // would take precedence over.
    explicit ModalBridge(Modal* modal, QObject* parent = nullptr);
    ~ModalBridge() override;
    static ModalBridge* create(QQmlEngine*, QJSEngine*);
    // The page-wide Modal handed to singletons created from now on (owned by the caller).
    static void useModal(Modal* modal);

    bool mounted() const { return m_host != nullptr; }
    void setMounted(bool mounted);
    int count() const;
    QVariantMap top() const;
    QAbstractListModel* stack() { return &m_stack; }
    // What Escape does to the top dialog: true when its own layer closes it (the command palette).
    Q_INVOKABLE bool escapeClosesLayer() const;
    Modal& modal() { return *m_modal; }

    Q_INVOKABLE void alert(const QString& title, const QString& message = {}, const QJSValue& buttons = {});
    Q_INVOKABLE void confirm(const QString& title, const QString& message, const QVariantMap& options,
                             const QJSValue& callback);
    Q_INVOKABLE void prompt(const QString& title, const QString& message, const QVariantMap& options,
                            const QJSValue& callback);
    Q_INVOKABLE QString show(const QString& component, const QVariantMap& props = {});
    Q_INVOKABLE void hide(const QString& id) { m_modal->hide(id); }
    Q_INVOKABLE void hideAll() { m_modal->hideAll(); }

    // What the user did on the top dialog.
    Q_INVOKABLE void pressButton(int index);
    Q_INVOKABLE void submitPrompt(const QString& text);
    Q_INVOKABLE void cancelPrompt();
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void pressBackdrop();

Q_SIGNALS:
    void mountedChanged();
    void stackChanged();

private:
    QVariantMap describe(const ModalConfig& config) const;
    void syncStack();

    ModalStackModel m_stack;
    std::unique_ptr<Modal> m_ownModal;
    Modal* m_modal = nullptr;
    std::unique_ptr<ModalHost> m_host;
};

} // namespace tandry
