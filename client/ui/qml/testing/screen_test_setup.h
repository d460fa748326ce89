#pragma once
// The setup object shared by the screens' Qt Quick test programs: the UI kit's context and the qrc import
// path in every engine, and the program's fixture as the context property `fixture`, made once the engine
// is there and dropped when the tests end, `fetchWatch`, a loopback server that records what is fetched, and
// `imagePeer`, a loopback server of good and hostile images.
// A program derives from it with its fixture's factory and names the class in TANDRY_QUICK_TEST_MAIN (see
// quick_test_gate.h: any warning fails the program).
#include "fetch_watch.h"
#include "image_peer.h"
#include "quick_test_gate.h"
#include "uicontext.h"

#include <QObject>
#include <QQmlEngine>
#include <functional>
#include <memory>

namespace tandry::testing {

struct ScreenTestOptions {
    // Dates and numbers as an American English user sees them.
    bool englishLocale = false;
};

class ScreenTestSetup : public QObject {
    Q_OBJECT

public:
    using FixtureFactory = std::function<std::unique_ptr<QObject>()>;
    using Options = ScreenTestOptions;

    explicit ScreenTestSetup(FixtureFactory makeFixture, Options options = {});
    ~ScreenTestSetup() override;

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine* engine);
    void cleanupTestCase();

private:
    FixtureFactory m_makeFixture;
    Options m_options;
    FixedThemeSettings m_settings{QStringLiteral("light")};
    std::unique_ptr<UiContext> m_context;
    std::unique_ptr<QObject> m_fixture;
    FetchWatch m_fetchWatch;
    ImagePeer m_imagePeer;
};

// The setup for a fixture type that is made with no arguments.
template <typename Fixture> class ScreenTestSetupFor : public ScreenTestSetup {
public:
    explicit ScreenTestSetupFor(Options options = {})
        : ScreenTestSetup([] { return std::make_unique<Fixture>(); }, options) {}
};

} // namespace tandry::testing
