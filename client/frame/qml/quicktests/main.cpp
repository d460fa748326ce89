/*
 * Runs the frame's QML tests, with Setup giving the engine its UI context, import path and the two
 * context properties the tests use, testClient and fetchWatch.
 */
#include "fetch_watch.h"
#include "quick_test_gate.h"
#include "test_client.h"
#include "uicontext.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

// Statically linked QML plugins must be imported by name, or their modules are not found at run
// time.
Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_FramePlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)

class Setup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine* engine) {
        m_context = std::make_unique<tandry::UiContext>(m_settings);
        m_context->install(*engine);
        tandry::testing::prepareTestEngine(*engine);
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->rootContext()->setContextProperty(QStringLiteral("testClient"), &m_client);
        engine->rootContext()->setContextProperty(QStringLiteral("fetchWatch"), &m_fetchWatch);
    }

private:
    TestClient m_client;
    tandry::testing::FetchWatch m_fetchWatch;
    tandry::FixedThemeSettings m_settings;
    // Declared after m_settings, which it is built with, so it is destroyed first.
    std::unique_ptr<tandry::UiContext> m_context;
};

TANDRY_QUICK_TEST_MAIN(frame, Setup)

#include "main.moc"
