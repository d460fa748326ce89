/*
 * Runs the QML quick tests of the diff, with a setup object that installs the UI context and
 * import path on the test engine.
 */
#include "quick_test_gate.h"
#include "uicontext.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_DiffPlugin)

class Setup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    // Quick Test finds this slot by name.
    void qmlEngineAvailable(QQmlEngine* engine) {
        m_context = std::make_unique<tandry::UiContext>(m_settings);
        m_context->install(*engine);
        tandry::testing::prepareTestEngine(*engine);
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

private:
    // Declared before m_context, so it outlives it.
    tandry::FixedThemeSettings m_settings{QStringLiteral("light")};
    std::unique_ptr<tandry::UiContext> m_context;
};

TANDRY_QUICK_TEST_MAIN(diff, Setup)

#include "main.moc"
