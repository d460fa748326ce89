#pragma once

#include "ui/link_opener.h"
#include "ui/modal.h"
#include "ui/themeregistry.h"

#include <QObject>

class QQmlEngine;

namespace tandry {

class SystemColorScheme;

// The page-wide UI objects the application root owns: the theme registry (built once from the stored
// settings, following the desktop's scheme) and Modal. install() hands them to a QML engine's singletons;
// destroy the engine before this.
class UiContext : public QObject {
    Q_OBJECT
public:
    explicit UiContext(const ThemeSettingsSource& settings, QObject* parent = nullptr);
    ~UiContext() override;

    ThemeRegistry& themes() { return *m_themes; }
    Modal& modal() { return m_modal; }
    // Links clicked in text views go here; the desktop program sets the handler.
    LinkOpener& links() { return m_links; }
    // Call before loading QML into the engine.
    void install(QQmlEngine& engine);

private:
    SystemColorScheme* m_scheme;
    std::unique_ptr<ThemeRegistry> m_themes;
    Modal m_modal;
    LinkOpener m_links;
};

} // namespace tandry
