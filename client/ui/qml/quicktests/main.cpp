#include "uicontext.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)

class Setup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    // The same set-up as the application root's, with fixed settings.
    void qmlEngineAvailable(QQmlEngine* engine) {
        m_context = std::make_unique<tandry::UiContext>(m_settings);
        m_context->install(*engine);
    }

private:
    tandry::FixedThemeSettings m_settings;
    std::unique_ptr<tandry::UiContext> m_context;
};

QUICK_TEST_MAIN_WITH_SETUP(ui, Setup)

#include "main.moc"
