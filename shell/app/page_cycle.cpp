#include "app/page_cycle.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QTimer>

namespace tandry::shell {

namespace {

// Runs `then` once: on the loop's turn after `client` has decided whether an account is signed in, or after
// `limit`, whichever comes first; never once `context` is gone.
void whenStartDecided(ClientRoot& client, QObject* context, std::chrono::milliseconds limit,
                      std::function<void()> then) {
    auto pending = std::make_shared<std::function<void()>>(std::move(then));
    const auto runOnce = [pending] {
        if (!*pending)
            return;
        const auto run = std::move(*pending);
        *pending = nullptr;
        run();
    };
    QObject::connect(
        &client, &ClientRoot::accountChanged, context,
        [&client, runOnce] {
            if (client.decided())
                runOnce();
        },
        Qt::QueuedConnection);
    QTimer::singleShot(client.decided() ? std::chrono::milliseconds(0) : limit, context, runOnce);
}

} // namespace

PageCycle::PageCycle(const ApplicationContext& context, ClientInstance instance, RootStatus& status,
                     QString voiceKey, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_instance(std::move(instance))
    , m_status(status)
    , m_voiceKey(std::move(voiceKey)) {
}

PageCycle::~PageCycle() = default;

void PageCycle::start(const QString& link, std::function<void()> shown) {
    load(link, std::nullopt, std::move(shown));
}

void PageCycle::openLink(const QString& link) {
    // A page that ends keeps the link for the next one.
    if (m_page)
        m_page->openLink(link);
}

bool PageCycle::showWindow() {
    if (!m_page->createWindow()) {
        emit windowFailed();
        return false;
    }
    emit windowCreated(m_page.get());
    return true;
}

void PageCycle::load(const QString& link, std::optional<QRect> geometry, std::function<void()> shown) {
    m_page = std::make_unique<AppPage>(m_context, m_instance, m_status, m_voiceKey);
    m_page->setStartGeometry(geometry);
    m_page->openLink(link);
    connect(m_page.get(), &AppPage::reloadRequested, this, &PageCycle::reload);
    emit pageCreated(m_page.get());
    ClientRoot& client = m_page->client();
    // The client starts before the window: the stored account is read and its engine sends its first
    // requests, which the server answers while the window's QML loads, and the window's first frame is the
    // screen the account decides rather than a start screen replaced a moment later. A keychain that takes
    // its time does not hold the window back for longer than the window wait.
    client.start();
    // Bound to the page's shell, which goes first when the page ends: an ending page makes no window.
    whenStartDecided(client, &m_page->shell(), m_windowWait, [this, shown = std::move(shown)] {
        if (showWindow() && shown)
            shown();
    });
}

void PageCycle::reload(bool signOut) {
    if (m_reloading || !m_page)
        return;
    m_reloading = true;
    emit pageEnding();
    [](PageCycle* self, bool signOut) -> QCoro::Task<> {
        // The next page's window goes where this one's is, or was to be made.
        const std::optional<QRect> geometry = self->m_page->windowGeometry();
        // For a moment no window is open: that must not end the program.
        const bool quitOnLast = QGuiApplication::quitOnLastWindowClosed();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        co_await self->m_page->end(signOut);
        // A link that came while this page ended (or before its window) opens in the next one.
        const QString link = self->m_page->pendingLink();
        self->m_page.reset();
        self->load(link, geometry, nullptr);
        QGuiApplication::setQuitOnLastWindowClosed(quitOnLast);
        self->m_reloading = false;
    }(this, signOut);
}

} // namespace tandry::shell
