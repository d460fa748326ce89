#include "app/shell_window.h"

#include "frame/navigator.h"
#include "native/tandry_link.h"

#include <QQmlContext>
#include <QtQml>

namespace tandry::shell {

ShellWindow::ShellWindow(const ApplicationContext& context, const ThemeSettingsSource& themeSettings,
                         RootStatus& status, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_ui(themeSettings)
    , m_bridge(*context.permissions, context.config.windows.first().label, context.permissions->localOrigin())
    , m_status(status) {
    qmlRegisterSingletonInstance("Tandry.Shell", 1, 0, "Bridge", &m_bridge);
    qmlRegisterSingletonInstance("Tandry.Shell", 1, 0, "RootStatus", &m_status);
    // Links clicked in the client's text open through the opener, inside its scope.
    m_ui.links().setHandler([this](const QString& url) { m_bridge.openExternal(url); });
    m_ui.install(m_engine);
    // Every screen module lives under qrc:/qt/qml/Tandry/<Name>/.
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

namespace {

// Window managers honour the minimum size, but not every platform has one (offscreen, a bare X server):
// hold the line here too.
void keepAtLeastMinimumSize(QQuickWindow* window) {
    const auto clamp = [window] {
        const QSize minimum = window->minimumSize();
        const QSize size = window->size();
        if (size.width() < minimum.width() || size.height() < minimum.height())
            window->resize(size.expandedTo(minimum));
    };
    QObject::connect(window, &QWindow::widthChanged, window, clamp);
    QObject::connect(window, &QWindow::heightChanged, window, clamp);
}

} // namespace

bool ShellWindow::create() {
    const WindowConfig& config = m_context.config.windows.first();
    if (!config.createAtStart)
        return true;
    const auto& identity = m_context.config.identity;
    m_engine.rootContext()->setContextProperty(QStringLiteral("windowConfig"),
                                               QVariantMap{{"label", config.label},
                                                           {"title", config.title},
                                                           {"width", config.width},
                                                           {"height", config.height},
                                                           {"minWidth", config.minWidth},
                                                           {"minHeight", config.minHeight},
                                                           {"productName", identity.productName},
                                                           {"version", identity.version}});
    m_engine.rootContext()->setContextProperty(QStringLiteral("appClient"), m_client);
    m_engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tandry/Shell/Main.qml")));
    for (QObject* root : m_engine.rootObjects()) {
        if (auto* window = qobject_cast<QQuickWindow*>(root);
            window && window->objectName() == config.label) {
            m_window = window;
            m_bridge.setWindow(window);
            keepAtLeastMinimumSize(window);
            return true;
        }
    }
    return false;
}

void ShellWindow::openLink(const QString& link) {
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->requestActivate();
    }
    if (link.isEmpty())
        return;
    const auto route = routeForTandryLink(link);
    if (!route) {
        qWarning("tandry: ignoring a link that names no screen");
        return;
    }
    m_status.setLastRoute(*route);
    qInfo("tandry: link opens route %s", qPrintable(*route));
    auto* navigator = m_client ? qobject_cast<frame::Navigator*>(m_client->property("navigator").value<QObject*>())
                               : nullptr;
    if (navigator)
        navigator->openDeepLink(*route);
}

void ShellWindow::openSession(const QString& sessionId) {
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->requestActivate();
    }
    auto* navigator = m_client ? qobject_cast<frame::Navigator*>(m_client->property("navigator").value<QObject*>())
                               : nullptr;
    if (navigator && !sessionId.isEmpty())
        navigator->navigateToSession(sessionId);
}

} // namespace tandry::shell
