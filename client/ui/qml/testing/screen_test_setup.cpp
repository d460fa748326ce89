/*
 * Prepares an engine of a Qt Quick test program before its QML loads: locale, theme context,
 * import path and network gate come first, then the objects the tests reach as context properties.
 */
#include "screen_test_setup.h"

#include <QLocale>
#include <QQmlContext>
#include <QQmlEngine>

namespace tandry::testing {

ScreenTestSetup::ScreenTestSetup(FixtureFactory makeFixture, Options options)
    : m_makeFixture(std::move(makeFixture))
    , m_options(options) {
}

ScreenTestSetup::~ScreenTestSetup() = default;

void ScreenTestSetup::qmlEngineAvailable(QQmlEngine* engine) {
    if (m_options.englishLocale)
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_context = std::make_unique<UiContext>(m_settings);
    m_context->install(*engine);
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    prepareTestEngine(*engine);
    // Made after the locale and the gate are in place. A further engine gets a new fixture, and
    // this assignment destroys the previous one.
    m_fixture = m_makeFixture();
    engine->rootContext()->setContextProperty(QStringLiteral("fixture"), m_fixture.get());
    engine->rootContext()->setContextProperty(QStringLiteral("fetchWatch"), &m_fetchWatch);
    engine->rootContext()->setContextProperty(QStringLiteral("imagePeer"), &m_imagePeer);
}

void ScreenTestSetup::cleanupTestCase() {
    // Dropped here rather than in the destructor, where the loopback servers, declared after it,
    // would go first.
    m_fixture.reset();
}

} // namespace tandry::testing
