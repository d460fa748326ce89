#pragma once

#include "app/root_status.h"
#include "context/application_context.h"
#include "native/command_bridge.h"
#include "ui/themesettings.h"
#include "uicontext.h"

#include <QObject>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <memory>

namespace tandry::shell {

// The one window, "main", and what its QML layer is handed: the command bridge and the root's status.
class ShellWindow : public QObject {
    Q_OBJECT
public:
    // `status` is what the root shows; it outlives the window.
    ShellWindow(const ApplicationContext& context, const ThemeSettingsSource& themeSettings,
                RootStatus& status, QObject* parent = nullptr);

    // Starts compiling the window's QML on the engine's loader thread, while the caller does other work;
    // create() then finds it compiled, or waits for what is left.
    void startCompiling();
    // Creates the windows marked to be created at start. False when the window could not be created.
    bool create();

    QQuickWindow* mainWindow() const { return m_window; }
    CommandBridge* bridge() { return &m_bridge; }
    RootStatus* status() { return &m_status; }
    UiContext& ui() { return m_ui; }

    // The application root the frame shows (its `client`); set before create().
    void setClient(QObject* client) { m_client = client; }
    // Routes a "tandry:" link to the client route it names: "/new" or the session, with home beneath.
    void openLink(const QString& link);
    // Opens a session's screen (a click on its notification).
    void openSession(const QString& sessionId);

private:
    // Members are destroyed in reverse order: the engine goes first, while the bridge and the UI objects its
    // QML may still reach are alive.
    const ApplicationContext& m_context;
    RootStatus& m_status;
    CommandBridge m_bridge;
    UiContext m_ui;
    QQmlApplicationEngine m_engine;
    std::unique_ptr<QQmlComponent> m_compiling;
    QQuickWindow* m_window = nullptr;
    QObject* m_client = nullptr;
};

} // namespace tandry::shell
