#include "tools_fixture.h"
#include "screenshot_checks.h"
#include "uicontext.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_DiffPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_MarkdownPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_ToolsPlugin)

class Setup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable() { tandry::screenshots::countWarnings(); }
    void qmlEngineAvailable(QQmlEngine* engine) {
        m_context = std::make_unique<tandry::UiContext>(m_settings);
        m_context->install(*engine);
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_fixture = std::make_unique<tandry::testing::ToolsFixture>();
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), m_fixture.get());
    }
    void cleanupTestCase() {
        m_fixture.reset();
        // A warning from the views (a binding error, a missing icon) fails the run.
        if (tandry::screenshots::warningCount() > 0)
            qFatal("%d warnings from the tool views", tandry::screenshots::warningCount());
    }

private:
    tandry::FixedThemeSettings m_settings{QStringLiteral("light")};
    std::unique_ptr<tandry::UiContext> m_context;
    std::unique_ptr<tandry::testing::ToolsFixture> m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(tools, Setup)

#include "main.moc"
