#include "app/page_cycle.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;
using namespace tandry::shell;

// The program's page in its real window: the links later launches hand over and the reloads, at the moments
// between a page's start and its window.
class TestPageCycle : public QObject {
    Q_OBJECT
    std::unique_ptr<ApplicationContext> context;
    QTemporaryDir data;
    RootStatus status;

    // A cycle over this test's own folder, whose pages find no stored account.
    std::unique_ptr<PageCycle> makeCycle() {
        auto cycle = std::make_unique<PageCycle>(
            *context,
            ClientInstance{QStringLiteral("pagetest"), data.path(), QStringLiteral("Tandry-page-test")},
            status);
        connect(cycle.get(), &PageCycle::pageCreated, this, [](AppPage* page) {
            page->client().setCredentialsReader(
                []() -> QCoro::Task<std::optional<AuthCredentials>> { co_return std::nullopt; });
        });
        return cycle;
    }
    static QString shownPath(PageCycle& cycle) { return cycle.page()->client().navigator().currentPath(); }

private slots:
    void initTestCase() { context = buildApplicationContext(); }

    // A link that comes in while the page starts, before its window exists, is the one the window opens: it
    // came after the link the program was started with.
    void aLinkBeforeTheWindowWinsOverTheStartLink() {
        const auto cycle = makeCycle();
        QSignalSpy windows(cycle.get(), &PageCycle::windowCreated);
        cycle->start(QStringLiteral("tandry://session/started-with"));
        QVERIFY(cycle->page() && !cycle->page()->shell().mainWindow());
        cycle->openLink(QStringLiteral("tandry://session/handed-over"));
        QTRY_COMPARE(windows.size(), 1);
        QCOMPARE(shownPath(*cycle), QStringLiteral("/session/handed-over"));
        QCOMPARE(cycle->page()->client().navigator().depth(), 2); // home beneath
        QCOMPARE(status.lastRoute(), QStringLiteral("/session/handed-over"));

        // With the window up a link opens at once; an empty one (a plain second launch) changes nothing.
        cycle->openLink(QStringLiteral("tandry://new"));
        QCOMPARE(shownPath(*cycle), QStringLiteral("/new"));
        cycle->openLink(QString());
        QCOMPARE(shownPath(*cycle), QStringLiteral("/new"));
    }

    // A link handed over during a reload, while no window is up, opens in the new page's window.
    void aLinkDuringAReloadOpensInTheNextWindow() {
        const auto cycle = makeCycle();
        QSignalSpy windows(cycle.get(), &PageCycle::windowCreated);
        cycle->start(QString());
        QTRY_COMPARE(windows.size(), 1);
        cycle->reload(false);
        cycle->openLink(QStringLiteral("tandry://session/during-reload"));
        QTRY_COMPARE(windows.size(), 2);
        QCOMPARE(shownPath(*cycle), QStringLiteral("/session/during-reload"));
    }

    // Each reload puts the new window where the last one was, also when a second reload comes before the
    // first one's window was made.
    void reloadsKeepTheWindowsPlace() {
        const auto cycle = makeCycle();
        QSignalSpy windows(cycle.get(), &PageCycle::windowCreated);
        cycle->start(QString());
        QTRY_COMPARE(windows.size(), 1);
        QQuickWindow* window = cycle->page()->shell().mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QSize moved(940, 710);
        window->resize(moved);
        QTRY_COMPARE(window->size(), moved);

        cycle->reload(false);
        QVERIFY(cycle->page() && !cycle->page()->shell().mainWindow());
        cycle->reload(false); // before the first reload's window
        QTRY_COMPARE(windows.size(), 2);
        window = cycle->page()->shell().mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->size(), moved);

        cycle->reload(false);
        QTRY_COMPARE(windows.size(), 3);
        QCOMPARE(cycle->page()->shell().mainWindow()->size(), moved);
    }
};

QTEST_MAIN(TestPageCycle)
#include "test_page_cycle.moc"
