#include "image_peer.h"
#include "player_test_support.h"
#include "quick_test_gate.h"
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

// The screens' image peer, and whether the web engine's libraries have been loaded yet (the video players'
// tests ask).
class PlayerImagePeer : public tandry::testing::ImagePeer {
    Q_OBJECT
public:
    Q_INVOKABLE bool webEngineLoaded() const { return ::webEngineLoaded(); }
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
        engine->rootContext()->setContextProperty(QStringLiteral("imagePeer"), &m_images);
    }

private:
    LinkRecorder m_links;
    PlayerImagePeer m_images;
    tandry::FixedThemeSettings m_settings;
    std::unique_ptr<tandry::UiContext> m_context;
};

TANDRY_QUICK_TEST_MAIN(markdown, Setup)

#include "main.moc"
