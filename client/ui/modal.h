#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace tandry {

struct AlertButton {
    QString text;
    QString style; // "default", "cancel" or "destructive"
    std::function<void()> onPress;
    QString icon;
};

struct ConfirmOptions {
    QString cancelText;
    QString confirmText;
    bool destructive = false;
};

struct PromptOptions {
    QString placeholder;
    QString defaultValue;
    QString cancelText;
    QString confirmText;
    QString inputType; // "default", "email-address", "numeric" or "secure-text"
};

// One dialog of the stack.
struct ModalConfig {
    QString id;
    QString type; // "alert", "confirm", "prompt" or "custom"
    QString title;
    QString message;
    QList<AlertButton> buttons;
    QString cancelText;
    QString confirmText;
    bool destructive = false;
    QString placeholder;
    QString defaultValue;
    QString inputType;
    QString component; // custom: the QML file to show
    QVariantMap props;
};

class Modal;

// How the host presents a dialog: "alert" (alerts and confirmations), "prompt", "custom", or
// "command-palette" for a custom dialog showing the command palette (its own overlay and animations).
QString modalPresentation(const ModalConfig& config);

// What Escape does to the top dialog: true when the dialog's own layer closes it (the command palette fades
// out first), false when the host dismisses it at once.
bool escapeClosesLayer(const QString& presentation);

// How a prompt's field takes its text for an input type ("default", "email-address", "numeric",
// "secure-text"; anything else reads as "default").
struct PromptInput {
    bool secure = false; // the text is hidden while typed
    Qt::InputMethodHints hints;
};
PromptInput promptInput(const QString& inputType);

// The stack of open dialogs, oldest first; only the last one is drawn. It turns what the user does on the top
// dialog (a button, Enter in the prompt, Escape, a press on the backdrop) into answers through Modal.
class ModalHost : public QObject {
    Q_OBJECT
public:
    explicit ModalHost(Modal& modal, QObject* parent = nullptr);
    ~ModalHost() override;

    QString showModal(ModalConfig config);
    void hideModal(const QString& id);
    void hideAllModals();

    const QList<ModalConfig>& modals() const { return m_modals; }
    const ModalConfig* top() const { return m_modals.isEmpty() ? nullptr : &m_modals.constLast(); }

    // The buttons the top alert or confirmation shows, in order.
    QList<AlertButton> topButtons() const;
    // The buttons any alert or confirmation shows, in order (none for other dialogs).
    static QList<AlertButton> buttonsFor(const ModalConfig& config);
    // Three or more buttons are stacked full width; up to two sit side by side.
    static bool buttonsStacked(int buttonCount) { return buttonCount >= 3; }
    // The button the keyboard starts on and Enter runs: the last one of the default style (an unset style is
    // the default one). Where every answer is a cancel or a destruction, the cancel one, so that Enter never
    // destroys by itself; else the first. -1 without buttons.
    static int defaultButton(const QList<AlertButton>& buttons);
    // The button Escape stands for: the first of the cancel style, -1 when there is none.
    static int cancelButton(const QList<AlertButton>& buttons);

    void pressButton(int index);
    void submitPrompt(const QString& text);
    void cancelPrompt();
    // Escape or a system back action: the dialog closes as its cancel button would close it (an alert runs
    // that button's action, when it has one).
    void dismiss();
    void pressBackdrop();

Q_SIGNALS:
    void modalsChanged();

private:
    Modal& m_modal;
    QList<ModalConfig> m_modals;
};

// The one object every part of the client opens dialogs through. Without a host (before the root layout has
// mounted one) alerts do nothing, confirmations answer false, prompts answer null and show returns "".
class Modal : public QObject {
    Q_OBJECT
public:
    using IdSource = std::function<QString()>;
    explicit Modal(QObject* parent = nullptr);
    ~Modal() override;

    void setHost(ModalHost* host);
    ModalHost* host() const { return m_host; }
    // Ids: the time in milliseconds in base 36 followed by random base-36 digits. Tests may fix the source.
    QString generateId();
    void setIdSource(IdSource source) { m_idSource = std::move(source); }

    void alert(const QString& title, const QString& message = {}, QList<AlertButton> buttons = {});
    void confirm(const QString& title, const QString& message, const ConfirmOptions& options,
                 std::function<void(bool)> answer);
    void prompt(const QString& title, const QString& message, const PromptOptions& options,
                std::function<void(std::optional<QString>)> answer);
    QString show(ModalConfig config);
    // Hiding a confirmation or prompt that is still waiting answers it as cancelled (false, null).
    void hide(const QString& id);
    void hideAll();

    void resolveConfirm(const QString& id, bool confirmed);
    void resolvePrompt(const QString& id, std::optional<QString> text);
    // Settles whatever answer dialog `id` still owes as a cancel.
    void settleAsCancelled(const QString& id);

    // Awaitable forms; the answer arrives when the user decides.
    QCoro::Task<bool> confirmAsync(QString title, QString message = {}, ConfirmOptions options = {});
    QCoro::Task<std::optional<QString>> promptAsync(QString title, QString message = {},
                                                    PromptOptions options = {});

private:
    QPointer<ModalHost> m_host;
    IdSource m_idSource;
    QHash<QString, std::function<void(bool)>> m_confirms;
    QHash<QString, std::function<void(std::optional<QString>)>> m_prompts;
};

} // namespace tandry
