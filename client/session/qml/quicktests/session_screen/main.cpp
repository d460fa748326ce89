/*
 * Runs the session screen's QML tests against the real QML modules, which are linked in as static
 * plugins. Once Qt Quick Test has an engine, Setup installs the UI context with a fixed light
 * theme and exposes the fixture to the tests as `fixture`.
 */
#include "session_screen_fixture.h"
#include "uicontext.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_SessionPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_MarkdownPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_DiffPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_CardsPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_ToolsPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_ComposerPlugin)

class Setup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine* engine) {
        m_context = std::make_unique<tandry::UiContext>(m_settings);
        m_context->install(*engine);
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_fixture = std::make_unique<tandry::testing::SessionScreenFixture>();
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), m_fixture.get());
    }
    // Freed here because Setup itself outlives the application object.
    void cleanupTestCase() { m_fixture.reset(); }

private:
    tandry::FixedThemeSettings m_settings{QStringLiteral("light")};
    std::unique_ptr<tandry::UiContext> m_context;
    std::unique_ptr<tandry::testing::SessionScreenFixture> m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(session_screen, Setup)

#include "main.moc"
