/*
 * Holds the theme registry, modal and link opener that the QML singletons work with: install()
 * hands them to the three bridges before it sets up the engine, and the destructor takes them back
 * before the members are destroyed.
 */
#include "uicontext.h"

#include "linksbridge.h"
#include "modalbridge.h"
#include "systemcolorscheme.h"
#include "themebridge.h"
#include "uisetup.h"

namespace tandry {

UiContext::UiContext(const ThemeSettingsSource& settings, QObject* parent)
    : QObject(parent)
    , m_scheme(new SystemColorScheme(this))
    , m_themes(std::make_unique<ThemeRegistry>(settings, m_scheme->isDark())) {
    // The registry starts from the isDark() value read above; this connection brings it the later
    // changes.
    connect(m_scheme, &SystemColorScheme::darkChanged, m_themes.get(), &ThemeRegistry::setSystemDark);
    m_themes->setRootBackgroundColor();
}

UiContext::~UiContext() {
    // Singletons created after this point build their own objects rather than reach freed ones.
    ThemeBridge::useRegistry(nullptr);
    ModalBridge::useModal(nullptr);
    LinksBridge::useOpener(nullptr);
}

void UiContext::install(QQmlEngine& engine) {
    ThemeBridge::useRegistry(m_themes.get());
    ModalBridge::useModal(&m_modal);
    LinksBridge::useOpener(&m_links);
    setUpUiEngine(engine);
}

} // namespace tandry
