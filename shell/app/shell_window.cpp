#include "app/shell_window.h"

#include "frame/navigator.h"
#include "native/tandry_link.h"
#include "uisetup.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickStyle>
#include <QtQml>

namespace tandry::shell {

namespace {

constexpr const char* shellWindowProperty = "tandryShellWindow";

ShellWindow* shellWindowOf(QQmlEngine* engine) {
    return engine ? engine->property(shellWindowProperty).value<ShellWindow*>() : nullptr;
}

// Each engine's Bridge and RootStatus are those of the window that owns the engine. The types are registered
// once for the process; every engine asks for its own.
void registerShellTypes() {
    static const bool registered = [] {
        qmlRegisterSingletonType<CommandBridge>(
            "Tandry.Shell", 1, 0, "Bridge", [](QQmlEngine* engine, QJSEngine*) -> QObject* {
                ShellWindow* shell = shellWindowOf(engine);
                if (!shell)
                    return nullptr; // an engine no window owns gets no bridge
                QQmlEngine::setObjectOwnership(shell->bridge(), QQmlEngine::CppOwnership);
                return shell->bridge();
            });
        qmlRegisterSingletonType<RootStatus>(
            "Tandry.Shell", 1, 0, "RootStatus", [](QQmlEngine* engine, QJSEngine*) -> QObject* {
                ShellWindow* shell = shellWindowOf(engine);
                if (!shell)
                    return nullptr;
                QQmlEngine::setObjectOwnership(shell->status(), QQmlEngine::CppOwnership);
                return shell->status();
            });
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

ShellWindow::ShellWindow(const ApplicationContext& context, const ThemeSettingsSource& themeSettings,
                         RootStatus& status, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_status(status)
    , m_bridge(*context.permissions, context.config.windows.first().label, context.permissions->localOrigin())
    , m_ui(themeSettings) {
    registerShellTypes();
    // The controls borrowed from Qt Quick (the menu bar, its menus, dialogs) are the Basic ones, coloured by
    // the theme's palette, whatever the desktop's default style: the look the screens are built and checked
    // in, and one style module less to load before the first frame.
    // Once per process: a window made again (a page reload) finds the style already chosen.
    static bool styleChosen = false;
    if (!styleChosen && qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"))
        QQuickStyle::setStyle(QStringLiteral("Basic"));
    styleChosen = true;
    m_engine.setProperty(shellWindowProperty, QVariant::fromValue(this));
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

void ShellWindow::startCompiling() {
    const WindowConfig& config = m_context.config.windows.first();
    if (config.createAtStart && !m_compiling)
        m_compiling =
            std::make_unique<QQmlComponent>(&m_engine, QUrl(config.rootView), QQmlComponent::Asynchronous);
}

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
    // The window's QML compiles while the fonts register in the background; its objects are made once the
    // faces are known, so that the first frame draws in them and no text is laid out twice.
    const QQmlComponent compiled(&m_engine, QUrl(config.rootView));
    loadUiFonts();
    m_engine.load(QUrl(config.rootView));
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
    auto* navigator = m_client
                          ? qobject_cast<frame::Navigator*>(m_client->property("navigator").value<QObject*>())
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
    auto* navigator = m_client
                          ? qobject_cast<frame::Navigator*>(m_client->property("navigator").value<QObject*>())
                          : nullptr;
    if (navigator && !sessionId.isEmpty())
        navigator->navigateToSession(sessionId);
}

} // namespace tandry::shell
