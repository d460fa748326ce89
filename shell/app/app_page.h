#pragma once

#include "app/client_root.h"
#include "app/root_status.h"
#include "app/shell_window.h"
#include "context/application_context.h"
#include "frame/permission_indicator.h"
#include "native/client_paths.h"

#include <QCoroTask>
#include <QObject>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>

namespace tandry::shell {

// One load of the page: the application root and the window its screens draw in. A sign-out or a change of
// server replaces it with a new one, as a browser reloads the page: the window and every in-memory object go,
// and a fresh root starts from what is stored.
class AppPage : public QObject {
    Q_OBJECT
public:
    // `voiceKey`: the read-aloud key the program was started with, handed to every page's root.
    AppPage(const ApplicationContext& context, const ClientInstance& instance, RootStatus& status,
            const QString& voiceKey = {}, QObject* parent = nullptr);
    ~AppPage() override;

    ClientRoot& client() { return *m_client; }
    ShellWindow& shell() { return *m_shell; }
    // The page has begun to end: its window and shell are gone, though a sign-out may still be running.
    bool ending() const { return !m_shell; }
    // Where the window was, to put the next page's window in the same place; before the window is made, the
    // place it will be made at.
    std::optional<QRect> windowGeometry() const;
    // Where the window is to be made (the place of the page before), when createWindow() is given none.
    void setStartGeometry(const std::optional<QRect>& geometry) { m_startGeometry = geometry; }

    // Opens a "tandry:" link's screen: at once while the window is up, else once it is made. Of the links
    // that come before the window, the last one wins.
    void openLink(const QString& link);
    // The link kept for a window not made yet (empty when none), to hand on to the next page on a reload.
    QString pendingLink() const { return m_pendingLink; }

    // Creates the window (at `geometry` when given, else at the start geometry) and opens the pending link;
    // false when it could not be created.
    bool createWindow(const std::optional<QRect>& geometry = std::nullopt);
    // The page's end when it reloads: the window goes first, so that no screen reads the root while it ends;
    // then, for a sign-out, the root wipes what it holds.
    QCoro::Task<> end(bool signOut);

signals:
    void reloadRequested(bool signOut);
    void permissionWaitingChanged(bool waiting);

private:
    std::unique_ptr<ClientRoot> m_client;
    std::unique_ptr<ShellWindow> m_shell;
    std::unique_ptr<frame::PermissionIndicator> m_waiting;
    std::optional<QRect> m_startGeometry;
    QString m_pendingLink;
};

} // namespace tandry::shell
