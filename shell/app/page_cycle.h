#pragma once

#include "app/app_page.h"
#include "app/root_status.h"
#include "context/application_context.h"
#include "native/client_paths.h"

#include <QObject>
#include <QRect>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tandry::shell {

// The program's page through its life: the first load with the link the program was started with, the links
// later launches hand over, and the reloads a sign-out or a change of server asks for, each new page in the
// place of the one before.
class PageCycle : public QObject {
    Q_OBJECT
public:
    // `voiceKey`: the read-aloud key the program was started with, handed to every page.
    PageCycle(const ApplicationContext& context, ClientInstance instance, RootStatus& status,
              QString voiceKey = {}, QObject* parent = nullptr);
    ~PageCycle() override;

    // Loads the first page; its window opens `link` once made, and `shown` runs then (not when the window
    // could not be made).
    void start(const QString& link, std::function<void()> shown = {});
    // A link handed over by a later launch: brings the window forward and opens the link's screen.
    void openLink(const QString& link);
    // Replaces the page by a fresh one, as a browser reloads; `signOut` wipes the account between the two.
    // Ignored while a reload runs.
    void reload(bool signOut);

    // The page shown now, or none while a reload has taken it down.
    AppPage* page() const { return m_page.get(); }

signals:
    // A new page, before its client starts (its hooks go in here).
    void pageCreated(tandry::shell::AppPage* page);
    // The page's window was made.
    void windowCreated(tandry::shell::AppPage* page);
    // The page's window could not be made.
    void windowFailed();
    // The page is about to go: whatever reads it lets go now.
    void pageEnding();

private:
    void load(const QString& link, std::optional<QRect> geometry, std::function<void()> shown);
    bool showWindow();

    const ApplicationContext& m_context;
    ClientInstance m_instance;
    RootStatus& m_status;
    QString m_voiceKey;
    std::unique_ptr<AppPage> m_page;
    // How long a new page waits for its stored account before it makes its window all the same.
    std::chrono::milliseconds m_windowWait{150};
    bool m_reloading = false;
};

} // namespace tandry::shell
