/*
 * Carries dialog requests from QML to a Modal and the user's answers back. Requests to open go
 * straight to m_modal, mounted or not, while what QML draws and what the user does on a dialog go
 * through m_host, which exists only while mounted. Each change the host reports first rebuilds the
 * rows of m_stack and then emits stackChanged, so the row model agrees with count and top.
 * JavaScript callbacks travel inside C++ lambdas and run through call().
 */
#include "modalbridge.h"

#include <QVariantList>

namespace tandry {

namespace {
// Not owned. Read once per create(), so a later useModal() leaves bridges already built on their
// earlier Modal; while it is null, a new bridge makes its own.
Modal* g_modal = nullptr;

void call(QJSValue callback, const QJSValue& argument) {
    // An omitted callback arrives as undefined, which is not callable, so leaving one out is
    // allowed.
    if (!callback.isCallable())
        return;
    // A script exception comes back as an error value rather than a C++ exception; it is logged
    // and goes no further.
    const QJSValue result = callback.call({argument});
    if (result.isError())
        qWarning("Dialog callback failed: %s", qPrintable(result.toString()));
}
} // namespace

ModalBridge::ModalBridge(Modal* modal, QObject* parent)
    : QObject(parent)
    , m_modal(modal) {
    if (!m_modal) {
        m_ownModal = std::make_unique<Modal>();
        m_modal = m_ownModal.get();
    }
}

ModalBridge::~ModalBridge() {
    // The host was built on *m_modal, so it goes while the Modal and the row model still exist.
    m_host.reset();
}

ModalBridge* ModalBridge::create(QQmlEngine*, QJSEngine*) {
    return new ModalBridge(g_modal);
}

void ModalBridge::useModal(Modal* modal) {
    g_modal = modal;
}

void ModalBridge::setMounted(bool mounted) {
    if (mounted == this->mounted())
        return;
    if (mounted) {
        m_host = std::make_unique<ModalHost>(*m_modal);
        connect(m_host.get(), &ModalHost::modalsChanged, this, [this] {
            syncStack();
            Q_EMIT stackChanged();
        });
    } else {
        m_host.reset();
    }
    // After unmounting there is no host, so this empties the model; after mounting it takes in
    // whatever the new host already lists.
    syncStack();
    Q_EMIT mountedChanged();
    Q_EMIT stackChanged();
}

int ModalBridge::count() const {
    return m_host ? int(m_host->modals().size()) : 0;
}

QVariantMap ModalBridge::top() const {
    const ModalConfig* c = m_host ? m_host->top() : nullptr;
    return c ? describe(*c) : QVariantMap();
}

bool ModalBridge::escapeClosesLayer() const {
    const ModalConfig* c = m_host ? m_host->top() : nullptr;
    // The qualifier is needed: inside the class the bare name finds this member, which takes no
    // arguments, and not the free function.
    return c && tandry::escapeClosesLayer(modalPresentation(*c));
}

QVariantMap ModalBridge::describe(const ModalConfig& config) const {
    const ModalConfig* c = &config;
    QVariantList buttons;
    const QList<AlertButton> list = ModalHost::buttonsFor(*c);
    for (const AlertButton& b : list)
        buttons.append(QVariantMap{
            {"text", b.text}, {"style", b.style.isEmpty() ? "default" : b.style}, {"icon", b.icon}});
    const PromptInput input = promptInput(c->inputType);
    // Every dialog gets the same keys whatever its type, with defaults for empty texts: an empty
    // confirmText reads "OK". "id" has to stay, since the stack model matches rows by it.
    return {
        {"id", c->id},
        {"type", c->type},
        {"presentation", modalPresentation(*c)},
        {"title", c->title},
        {"message", c->message},
        {"buttons", buttons},
        {"stacked", ModalHost::buttonsStacked(int(list.size()))},
        {"defaultButton", ModalHost::defaultButton(list)},
        {"cancelText", c->cancelText.isEmpty() ? QStringLiteral("Cancel") : c->cancelText},
        {"confirmText", c->confirmText.isEmpty() ? QStringLiteral("OK") : c->confirmText},
        {"placeholder", c->placeholder},
        {"defaultValue", c->defaultValue},
        {"inputType", c->inputType.isEmpty() ? QStringLiteral("default") : c->inputType},
        {"secure", input.secure},
        {"inputHints", int(input.hints)},
        {"component", c->component},
        {"props", c->props},
    };
}

void ModalBridge::syncStack() {
    QList<QVariantMap> entries;
    if (m_host)
        for (const ModalConfig& config : m_host->modals())
            entries.append(describe(config));
    m_stack.sync(entries);
}

void ModalBridge::alert(const QString& title, const QString& message, const QJSValue& buttons) {
    QList<AlertButton> list;
    // Anything but an array, an omitted argument included, counts as no buttons.
    const int length = buttons.isArray() ? buttons.property("length").toInt() : 0;
    for (int i = 0; i < length; ++i) {
        const QJSValue b = buttons.property(quint32(i));
        const QJSValue onPress = b.property("onPress");
        // The string checks on style and icon keep an absent property from turning into the text
        // "undefined".
        list.append({b.property("text").toString(),
                     b.property("style").isString() ? b.property("style").toString() : "",
                     [onPress] { call(onPress, QJSValue()); },
                     b.property("icon").isString() ? b.property("icon").toString() : QString()});
    }
    m_modal->alert(title, message, list);
}

void ModalBridge::confirm(const QString& title, const QString& message, const QVariantMap& options,
                          const QJSValue& callback) {
    // A missing key gives an empty string or false, so QML may pass just some of the options.
    const ConfirmOptions o{options.value("cancelText").toString(), options.value("confirmText").toString(),
                           options.value("destructive").toBool()};
    m_modal->confirm(title, message, o, [callback](bool value) { call(callback, QJSValue(value)); });
}

void ModalBridge::prompt(const QString& title, const QString& message, const QVariantMap& options,
                         const QJSValue& callback) {
    const PromptOptions o{options.value("placeholder").toString(), options.value("defaultValue").toString(),
                          options.value("cancelText").toString(), options.value("confirmText").toString(),
                          options.value("inputType").toString()};
    m_modal->prompt(title, message, o, [callback](std::optional<QString> text) {
        // No value becomes null, so the script can tell it from an empty text.
        call(callback, text ? QJSValue(*text) : QJSValue(QJSValue::NullValue));
    });
}

QString ModalBridge::show(const QString& component, const QVariantMap& props) {
    ModalConfig config;
    config.component = component;
    config.props = props;
    return m_modal->show(std::move(config));
}

void ModalBridge::pressButton(int index) {
    // Without a host there is no dialog on screen to act on, so this and the four calls below do
    // nothing.
    if (m_host)
        m_host->pressButton(index);
}

void ModalBridge::submitPrompt(const QString& text) {
    if (m_host)
        m_host->submitPrompt(text);
}

void ModalBridge::cancelPrompt() {
    if (m_host)
        m_host->cancelPrompt();
}

void ModalBridge::dismiss() {
    if (m_host)
        m_host->dismiss();
}

void ModalBridge::pressBackdrop() {
    if (m_host)
        m_host->pressBackdrop();
}

} // namespace tandry
