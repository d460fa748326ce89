/*
 * Keeps a stack of dialogs and carries the user's answers back to whoever asked. Modal builds a
 * config, pushes it onto the host's stack and files the caller's callback under the id the host
 * returns. The host turns input into resolve calls, which take the callback out of its hash before
 * running it, so a question is answered at most once. On user input the dialog leaves the stack
 * first, so a callback may open the next one. The awaitable forms wrap the callback forms.
 */
#include "ui/modal.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QRandomGenerator>

#include <memory>

namespace tandry {

namespace {

// Wakes a coroutine that waits for a dialog's answer.
class AnswerSignal : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void settled();
};

// Opens a dialog through `open` and waits for the answer it hands to its callback, which may come at once.
template <typename T>
QCoro::Task<T> awaitAnswer(std::function<void(std::function<void(T)>)> open, T fallback) {
    // Shared with the callback, which may outlive this coroutine. For a prompt T is itself an
    // optional: the outer one says whether an answer came, the inner one whether it was a cancel.
    auto result = std::make_shared<std::optional<T>>();
    AnswerSignal waiter;
    // The waiter lives in the coroutine frame. Once that is destroyed the pointer reads null, and
    // a late answer is stored without a signal.
    QPointer<AnswerSignal> wake(&waiter);
    open([result, wake](T value) {
        *result = std::move(value);
        if (wake)
            Q_EMIT wake->settled();
    });
    // An answer given inside open, as happens without a host, signals before anyone listens.
    // Waiting then would hang, so the stored result is checked first.
    if (!*result)
        co_await qCoro(&waiter, &AnswerSignal::settled);
    co_return result->value_or(fallback);
}

QString base36(quint64 value) {
    return QString::number(value, 36);
}

} // namespace

QString modalPresentation(const ModalConfig& config) {
    // The end of the path decides, so the palette is recognised in whatever folder its QML file
    // lies.
    if (config.type == u"custom")
        return config.component.endsWith(u"CommandPalette.qml") ? QStringLiteral("command-palette")
                                                                : QStringLiteral("custom");
    if (config.type == u"prompt")
        return QStringLiteral("prompt");
    return QStringLiteral("alert");
}

bool escapeClosesLayer(const QString& presentation) {
    return presentation == u"command-palette";
}

PromptInput promptInput(const QString& inputType) {
    if (inputType == u"email-address")
        return {false, Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase};
    if (inputType == u"numeric")
        return {false, Qt::ImhDigitsOnly};
    if (inputType == u"secure-text")
        return {true,
                Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText};
    return {false, Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText};
}

// ---- host ----

ModalHost::ModalHost(Modal& modal, QObject* parent)
    : QObject(parent)
    , m_modal(modal) {
    m_modal.setHost(this);
}

ModalHost::~ModalHost() {
    // A newer host may have registered since, and its registration must stay. Detaching before the
    // dialogs are settled also keeps a callback that asks again from adding to the list being
    // walked.
    if (m_modal.host() == this)
        m_modal.setHost(nullptr);
    // Its dialogs go with it; whoever waits on one hears a cancel.
    for (const ModalConfig& c : std::as_const(m_modals))
        m_modal.settleAsCancelled(c.id);
}

QString ModalHost::showModal(ModalConfig config) {
    // Replaces an id set by the caller, because Modal files its callbacks under the id made here.
    config.id = m_modal.generateId();
    m_modals.append(std::move(config));
    Q_EMIT modalsChanged();
    return m_modals.constLast().id;
}

void ModalHost::hideModal(const QString& id) {
    // An unknown id removes nothing and sends no signal, so hiding a dialog twice notifies once.
    const auto removed = m_modals.removeIf([&](const ModalConfig& c) { return c.id == id; });
    if (removed)
        Q_EMIT modalsChanged();
}

void ModalHost::hideAllModals() {
    if (m_modals.isEmpty())
        return;
    m_modals.clear();
    Q_EMIT modalsChanged();
}

QList<AlertButton> ModalHost::topButtons() const {
    const ModalConfig* c = top();
    return c ? buttonsFor(*c) : QList<AlertButton>();
}

// A confirmation has cancel at index 0 and confirm at index 1, and pressButton relies on that
// order. An alert without buttons gets a single OK that has no action.
QList<AlertButton> ModalHost::buttonsFor(const ModalConfig& config) {
    const ModalConfig* c = &config;
    if (c->type == u"confirm") {
        return {{c->cancelText.isEmpty() ? QStringLiteral("Cancel") : c->cancelText,
                 QStringLiteral("cancel"),
                 {},
                 {}},
                {c->confirmText.isEmpty() ? QStringLiteral("OK") : c->confirmText,
                 c->destructive ? QStringLiteral("destructive") : QStringLiteral("default"),
                 {},
                 {}}};
    }
    if (c->type == u"alert")
        return c->buttons.isEmpty()
                   ? QList<AlertButton>{{QStringLiteral("OK"), QStringLiteral("default"), {}, {}}}
                   : c->buttons;
    return {};
}

int ModalHost::defaultButton(const QList<AlertButton>& buttons) {
    // Walks from the end so that the last match wins. Cancel and OK give 1; a cancel button
    // followed by a destructive one gives 0, through the fallback below.
    for (qsizetype i = buttons.size() - 1; i >= 0; --i)
        if (buttons.at(i).style.isEmpty() || buttons.at(i).style == u"default")
            return int(i);
    const int cancel = cancelButton(buttons);
    return cancel >= 0 ? cancel : (buttons.isEmpty() ? -1 : 0);
}

int ModalHost::cancelButton(const QList<AlertButton>& buttons) {
    for (qsizetype i = 0; i < buttons.size(); ++i)
        if (buttons.at(i).style == u"cancel")
            return int(i);
    return -1;
}

void ModalHost::pressButton(int index) {
    const ModalConfig* c = top();
    if (!c || index < 0 || index >= topButtons().size())
        return;
    // Copied because c points into the list, and hideModal removes the entry it points to.
    const QString id = c->id;
    if (c->type == u"confirm") {
        hideModal(id);
        m_modal.resolveConfirm(id, index == 1);
        return;
    }
    if (c->type == u"alert") {
        // Taken out before the dialog is removed and run after it, so an action that opens another
        // dialog puts it on a stack without this one.
        const std::function<void()> onPress = topButtons().at(index).onPress;
        hideModal(id);
        if (onPress)
            onPress();
    }
}

void ModalHost::submitPrompt(const QString& text) {
    const ModalConfig* c = top();
    if (!c || c->type != u"prompt")
        return;
    const QString id = c->id;
    hideModal(id);
    // An empty text is still an answer; a cancel is std::nullopt.
    m_modal.resolvePrompt(id, text);
}

void ModalHost::cancelPrompt() {
    const ModalConfig* c = top();
    if (!c || c->type != u"prompt")
        return;
    const QString id = c->id;
    hideModal(id);
    m_modal.resolvePrompt(id, std::nullopt);
}

void ModalHost::dismiss() {
    const ModalConfig* c = top();
    if (!c)
        return;
    if (c->type == u"alert") {
        // Without a cancel button the alert just closes and runs no action: dismissing one that
        // has a single OK leaves its onPress uncalled.
        const int cancel = cancelButton(topButtons());
        if (cancel >= 0) {
            pressButton(cancel);
            return;
        }
    }
    const QString id = c->id;
    const QString type = c->type;
    hideModal(id);
    if (type == u"confirm")
        m_modal.resolveConfirm(id, false);
    else if (type == u"prompt")
        m_modal.resolvePrompt(id, std::nullopt);
}

void ModalHost::pressBackdrop() {
    // Alerts, confirmations and prompts wait for a button; only custom dialogs close from the backdrop.
    if (const ModalConfig* c = top(); c && c->type == u"custom")
        hideModal(c->id);
}

// ---- Modal ----

Modal::Modal(QObject* parent)
    : QObject(parent) {
}

Modal::~Modal() {
    // Nobody can answer any more: settle what is still waiting as a cancel.
    const auto confirms = std::exchange(m_confirms, {});
    // The hash was emptied into a local first, so a callback that comes back into this object
    // cannot change what the loop walks.
    for (const auto& answer : confirms)
        answer(false);
    const auto prompts = std::exchange(m_prompts, {});
    for (const auto& answer : prompts)
        answer(std::nullopt);
}

void Modal::setHost(ModalHost* host) {
    m_host = host;
}

QString Modal::generateId() {
    if (m_idSource)
        return m_idSource();
    const QString time = base36(quint64(QDateTime::currentMSecsSinceEpoch()));
    // The shift leaves 52 random bits, at most 11 digits in base 36. They are not padded, so ids
    // vary in length.
    return time + base36(QRandomGenerator::global()->generate64() >> 12);
}

void Modal::alert(const QString& title, const QString& message, QList<AlertButton> buttons) {
    if (!m_host)
        return;
    ModalConfig config;
    config.type = QStringLiteral("alert");
    config.title = title;
    config.message = message;
    config.buttons = std::move(buttons);
    m_host->showModal(std::move(config));
}

void Modal::confirm(const QString& title, const QString& message, const ConfirmOptions& options,
                    std::function<void(bool)> answer) {
    // The callback runs before confirm returns here, so callers must be ready for an immediate
    // answer.
    if (!m_host) {
        answer(false);
        return;
    }
    ModalConfig config;
    config.type = QStringLiteral("confirm");
    config.title = title;
    config.message = message;
    config.cancelText = options.cancelText;
    config.confirmText = options.confirmText;
    config.destructive = options.destructive;
    const QString id = m_host->showModal(std::move(config));
    // The id exists only once showModal has returned, so the callback is filed afterwards.
    m_confirms.insert(id, std::move(answer));
}

void Modal::prompt(const QString& title, const QString& message, const PromptOptions& options,
                   std::function<void(std::optional<QString>)> answer) {
    if (!m_host) {
        answer(std::nullopt);
        return;
    }
    ModalConfig config;
    config.type = QStringLiteral("prompt");
    config.title = title;
    config.message = message;
    config.placeholder = options.placeholder;
    config.defaultValue = options.defaultValue;
    config.cancelText = options.cancelText;
    config.confirmText = options.confirmText;
    config.inputType = options.inputType;
    const QString id = m_host->showModal(std::move(config));
    m_prompts.insert(id, std::move(answer));
}

QString Modal::show(ModalConfig config) {
    if (!m_host)
        return {};
    // Forced, so that a caller cannot open a confirmation or prompt here with no callback filed
    // for it.
    config.type = QStringLiteral("custom");
    return m_host->showModal(std::move(config));
}

void Modal::hide(const QString& id) {
    if (!m_host)
        return;
    m_host->hideModal(id);
    settleAsCancelled(id);
}

void Modal::hideAll() {
    if (!m_host)
        return;
    // A copy, since the host clears its list next. Callbacks then run oldest dialog first, with
    // the whole stack already closed.
    const QList<ModalConfig> hidden = m_host->modals();
    m_host->hideAllModals();
    for (const ModalConfig& c : hidden)
        settleAsCancelled(c.id);
}

void Modal::settleAsCancelled(const QString& id) {
    // An id belongs to one kind of dialog, so at least one of these calls finds nothing and does
    // nothing.
    resolveConfirm(id, false);
    resolvePrompt(id, std::nullopt);
}

void Modal::resolveConfirm(const QString& id, bool confirmed) {
    // For an unknown or already answered id, take returns an empty function, which tests false.
    // Removing before calling also lets the callback open a new confirmation.
    if (auto answer = m_confirms.take(id))
        answer(confirmed);
}

void Modal::resolvePrompt(const QString& id, std::optional<QString> text) {
    if (auto answer = m_prompts.take(id))
        answer(std::move(text));
}

QCoro::Task<bool> Modal::confirmAsync(QString title, QString message, ConfirmOptions options) {
    // A QCoro task runs up to its first suspension without being awaited, so the dialog opens on
    // the call itself. The lambda holds copies of the texts and options.
    return awaitAnswer<bool>(
        [=, this](std::function<void(bool)> answer) { confirm(title, message, options, std::move(answer)); },
        false);
}

QCoro::Task<std::optional<QString>> Modal::promptAsync(QString title, QString message,
                                                       PromptOptions options) {
    return awaitAnswer<std::optional<QString>>(
        [=, this](std::function<void(std::optional<QString>)> answer) {
            prompt(title, message, options, std::move(answer));
        },
        std::nullopt);
}

} // namespace tandry

#include "modal.moc"
