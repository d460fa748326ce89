#include "player_test_support.h"
#include "quick_test_gate.h"
#include "support/image_server.h"
#include "uicontext.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_MarkdownPlugin)

// Where the tests' link clicks end up, in place of the program's opener.
class LinkRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList urls MEMBER m_urls NOTIFY changed)
public:
    void record(const QString& url) {
        m_urls.append(url);
        emit changed();
    }
Q_SIGNALS:
    void changed();

private:
    QStringList m_urls;
};

// The loopback image peer, for the tests of remote images and of video players (made once the application,
// and with it the event loop, exists).
class ImagePeer : public QObject {
    Q_OBJECT
public:
    void start() { m_server = std::make_unique<tandry::testing::ImageServer>(); }
    Q_INVOKABLE QString url(const QString& path) const { return m_server->url(path); }
    Q_INVOKABLE int requests() const { return m_server->requests(); }
    Q_INVOKABLE bool allClosed() const { return m_server->allClosed(); }
    Q_INVOKABLE QStringList paths() const { return m_server->paths(); }
    // Whether the web engine's libraries have been loaded yet.
    Q_INVOKABLE bool webEngineLoaded() const { return ::webEngineLoaded(); }

private:
    std::unique_ptr<tandry::testing::ImageServer> m_server;
};

class Setup : public QObject {
    Q_OBJECT

public:
    // Made before the application object, as the web engine needs.
    Setup() { prepareTestWebEngine(); }

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_context = std::make_unique<tandry::UiContext>(m_settings);
        m_context->links().setHandler([this](const QString& url) { m_links.record(url); });
        m_context->install(*engine);
        tandry::testing::prepareTestEngine(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("linkRecorder"), &m_links);
        m_images.start();
        engine->rootContext()->setContextProperty(QStringLiteral("imagePeer"), &m_images);
    }

private:
    LinkRecorder m_links;
    ImagePeer m_images;
    tandry::FixedThemeSettings m_settings;
    std::unique_ptr<tandry::UiContext> m_context;
};

TANDRY_QUICK_TEST_MAIN(markdown, Setup)

#include "main.moc"
