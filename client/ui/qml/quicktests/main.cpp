/*
 * Runs the Qt Quick tests against a real UI context with fixed settings. When an engine becomes
 * available, Setup installs the context, limits the engine's network to loopback and exposes a
 * link recorder and an image server to the tests.
 */
#include "image_peer.h"
#include "quick_test_gate.h"
#include "uicontext.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)

// Where the tests' link clicks end up, in place of the program's opener.
class LinkRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString lastUrl MEMBER m_lastUrl NOTIFY changed)
public:
    void record(const QString& url) {
        m_lastUrl = url;
        emit changed();
    }
Q_SIGNALS:
    void changed();

private:
    QString m_lastUrl;
};

class Setup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    // The same set-up as the application root's, with fixed settings.
    void qmlEngineAvailable(QQmlEngine* engine) {
        // Qt Quick Test calls this again for a later test file's engine, and the assignment then
        // destroys the earlier context.
        m_context = std::make_unique<tandry::UiContext>(m_settings);
        m_context->links().setHandler([this](const QString& url) { m_links.record(url); });
        // Comes before prepareTestEngine, which wraps whatever network factory the engine has by
        // then.
        m_context->install(*engine);
        tandry::testing::prepareTestEngine(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("linkRecorder"), &m_links);
        engine->rootContext()->setContextProperty(QStringLiteral("imagePeer"), &m_images);
    }

private:
    LinkRecorder m_links;
    tandry::testing::ImagePeer m_images;
    tandry::FixedThemeSettings m_settings;
    std::unique_ptr<tandry::UiContext> m_context;
};

TANDRY_QUICK_TEST_MAIN(ui, Setup)

#include "main.moc"
