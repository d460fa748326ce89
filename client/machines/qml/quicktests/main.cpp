/*
 * Runs the machine screens' Qt Quick tests, giving the QML engine the theme context, the import
 * path and a MachinesFixture under the name `fixture`.
 */
#include "machines_fixture.h"
#include "uicontext.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

// Static QML plugins have to be imported by name to be linked in and registered.
Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_ComposerPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_MachinesPlugin)

class Setup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine* engine) {
        m_context = std::make_unique<tandry::UiContext>(m_settings);
        m_context->install(*engine);
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_fixture = std::make_unique<tandry::testing::MachinesFixture>();
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), m_fixture.get());
    }
    void cleanupTestCase() { m_fixture.reset(); }

private:
    // Declared before m_context, which is built from it, and so destroyed after it.
    tandry::FixedThemeSettings m_settings{QStringLiteral("light")};
    std::unique_ptr<tandry::UiContext> m_context;
    std::unique_ptr<tandry::testing::MachinesFixture> m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(machines, Setup)

#include "main.moc"
