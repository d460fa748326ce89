#include "ui/components.h"

#include <QTest>

using namespace tandry;

class TestComponents : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void backArrow_data() {
        QTest::addColumn<bool>("canGoBack");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("tablet");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("shows");
        QTest::newRow("phone, second screen") << true << false << false << 2 << true;
        QTest::newRow("tablet, first screen") << false << false << true << 1 << false;
        QTest::newRow("tablet, second screen") << true << false << true << 2 << false;
        QTest::newRow("tablet, third screen") << true << false << true << 3 << true;
        QTest::newRow("hidden by the route") << true << true << false << 3 << false;
        QTest::newRow("cannot go back") << false << false << false << 1 << false;
    }
    void backArrow() {
        QFETCH(bool, canGoBack);
        QFETCH(bool, hidden);
        QFETCH(bool, tablet);
        QFETCH(int, depth);
        QFETCH(bool, shows);
        QCOMPARE(headerShowsBackArrow(canGoBack, hidden, tablet, depth), shows);
    }

    void rowTextLines() {
        QCOMPARE(itemTitleLines(true), 1);
        QCOMPARE(itemTitleLines(false), 2);
        QCOMPARE(itemSubtitleLines("one line", false, 0), 1);
        QCOMPARE(itemSubtitleLines("two\nlines", false, 0), 0);
        QCOMPARE(itemSubtitleLines("given", true, 3), 3);
        QCOMPARE(itemSubtitleLines("given", true, -1), 0);
    }

    void chevronAndDividers() {
        QVERIFY(itemShowsChevron(true, true, false));
        QVERIFY(!itemShowsChevron(false, true, false));
        QVERIFY(!itemShowsChevron(true, true, true));
        QVERIFY(!itemShowsChevron(true, false, false));
        // Three rows that all ask for a divider: the third gets none.
        QVERIFY(groupRowShowsDivider(0, 3, true));
        QVERIFY(groupRowShowsDivider(1, 3, true));
        QVERIFY(!groupRowShowsDivider(2, 3, true));
        QVERIFY(!groupRowShowsDivider(0, 3, false));
    }

    void growingFieldRows() {
        QCOMPARE(multiTextInputMaxRows(76), 3);
        QCOMPARE(multiTextInputMaxRows(120), 5);
        QCOMPARE(multiTextInputMaxRows(10), 1);
    }

    void avatarIcons() {
        QCOMPARE(avatarIconFor("unknown"), QStringLiteral("claude"));
        QCOMPARE(avatarIconFor("codex"), QStringLiteral("codex"));
        QCOMPARE(avatarIconFor(""), QStringLiteral("app"));
    }

    void headersFromRouteOptions() {
        HeaderOptions hidden;
        hidden.headerShown = false;
        hidden.title = "Settings";
        QVERIFY(!createHeader(hidden, true, false, 2));

        HeaderOptions titled;
        titled.title = "Settings";
        const auto spec = createHeader(titled, true, false, 2);
        QVERIFY(spec);
        QCOMPARE(spec->title, QStringLiteral("Settings"));
        QCOMPARE(spec->tint, QStringLiteral("#000000"));
        QVERIFY(spec->backArrow);

        titled.headerTitle = "Appearance";
        titled.headerTintColor = "#ffffff";
        QCOMPARE(createHeader(titled, true, false, 2)->title, QStringLiteral("Appearance"));
        QCOMPARE(createHeader(titled, true, false, 2)->tint, QStringLiteral("#ffffff"));

        // On a tablet-class window the first two screens have no arrow; the third has one.
        QVERIFY(!createHeader(titled, true, true, 2)->backArrow);
        QVERIFY(createHeader(titled, true, true, 3)->backArrow);
        titled.headerBackVisible = false;
        QVERIFY(!createHeader(titled, true, false, 3)->backArrow);

        // A title made by the route itself replaces both text titles.
        titled.headerTitleIsElement = true;
        const auto custom = createHeader(titled, true, false, 2);
        QVERIFY(custom->customTitle);
        QCOMPARE(custom->title, QString());
    }

    void pullingPastTheTopRefreshesOnce() {
        QVERIFY(!pullStartsRefresh(0, false));
        QVERIFY(!pullStartsRefresh(kPullToRefreshDistance - 1, false));
        QVERIFY(pullStartsRefresh(kPullToRefreshDistance, false));
        QVERIFY(pullStartsRefresh(200, false));
        QVERIFY(!pullStartsRefresh(200, true)); // one refresh at a time
    }

    void buttonSizes() {
        QCOMPARE(roundButtonMetrics("large").height, 48);
        QCOMPARE(roundButtonMetrics("large").fontSize, 21);
        QCOMPARE(roundButtonMetrics("normal").hitSlop, 8);
        QCOMPARE(roundButtonMetrics("small").height, 24);
        QCOMPARE(roundButtonMetrics("small").hitSlop, 12);
        QCOMPARE(roundButtonMetrics("huge").height, 48);
    }
};

QTEST_GUILESS_MAIN(TestComponents)
#include "test_components.moc"
