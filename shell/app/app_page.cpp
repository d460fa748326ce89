#include "app/app_page.h"

#include "app/stored_theme_settings.h"
#include "store/interface_language.h"

#include <QPointer>
#include <QQuickWindow>

namespace tandry::shell {

AppPage::AppPage(const ApplicationContext& context, const ClientInstance& instance, RootStatus& status,
                 const QString& voiceKey, QObject* parent)
    : QObject(parent)
    , m_client(std::make_unique<ClientRoot>(instance, &status)) {
    m_client->setVoiceKeySetting(voiceKey);
    // The interface language and the theme are chosen once per load, from what this device stored.
    startInterfaceLanguage(m_client->persistence());
    const FixedThemeSettings themeSettings = storedThemeSettings(m_client->persistence());
    m_shell = std::make_unique<ShellWindow>(context, themeSettings, status);
    m_shell->setClient(m_client.get());
    // The window's QML compiles on the loader thread while the client starts; the window waits for it.
    m_shell->startCompiling();
    m_waiting = std::make_unique<frame::PermissionIndicator>(&m_client->storage());
    connect(m_waiting.get(), &frame::PermissionIndicator::activeChanged, this,
            &AppPage::permissionWaitingChanged);
    // Queued: the request comes from a screen's own call, which must return before its window goes.
    connect(m_client.get(), &ClientRoot::reloadRequested, this, &AppPage::reloadRequested,
            Qt::QueuedConnection);
}

AppPage::~AppPage() {
    m_shell.reset();
    m_waiting.reset();
    m_client.reset();
}

std::optional<QRect> AppPage::windowGeometry() const {
    const QQuickWindow* window = m_shell ? m_shell->mainWindow() : nullptr;
    return window ? std::optional<QRect>(window->geometry()) : m_startGeometry;
}

void AppPage::openLink(const QString& link) {
    if (m_shell && m_shell->mainWindow()) {
        m_shell->openLink(link);
        return;
    }
    // An empty link only asks for the window, which comes anyway.
    if (!link.isEmpty())
        m_pendingLink = link;
}

bool AppPage::createWindow(const std::optional<QRect>& geometry) {
    if (geometry)
        m_startGeometry = geometry;
    if (!m_shell->create())
        return false;
    if (QQuickWindow* window = m_shell->mainWindow(); window && m_startGeometry && m_startGeometry->isValid())
        window->setGeometry(*m_startGeometry);
    if (!m_pendingLink.isEmpty())
        m_shell->openLink(std::exchange(m_pendingLink, QString()));
    return true;
}

QCoro::Task<> AppPage::end(bool signOut) {
    m_shell.reset();
    if (signOut)
        co_await m_client->signOutNow();
}

} // namespace tandry::shell
