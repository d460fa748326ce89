/*
 * Checks the rules that the shared components follow for headers, list rows, avatars, Edit menu
 * actions, pull to refresh and buttons. Qt Test runs the private slots of the test class one by
 * one; a slot whose name ends in _data first fills a table, and the slot of the same name without
 * that ending then runs once for each row. Each test builds its own input, so none depends on
 * another having run before it.
 */
#include "ui/components.h"
#include "ui/edit_actions.h"

#include <QTest>

using namespace tandry;

namespace {
// Something with the keyboard that can copy and paste, and one more method the menu must never reach.
class FakeField : public QObject {
    Q_OBJECT
public:
    // Names are added in the order of the calls, so one comparison shows what ran, in which order,
    // and that nothing else did.
    QStringList calls;
public Q_SLOTS:
    // Being slots puts these methods in the meta-object, where they can be found by name.
    void copy() { calls << "copy"; }
    void paste() { calls << "paste"; }
    void selectAll() { calls << "selectAll"; }
    // A real slot like the others, so a refusal of "clear" cannot be put down to a missing method.
    void clear() { calls << "clear"; }
};
} // namespace

class TestComponents : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void backArrow_data() {
        // Each row below must stream its values in the order and with the types of these columns;
        // QFETCH then reads them by column name.
        QTest::addColumn<bool>("canGoBack");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("tablet");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("shows");
        // The window class decides at depth 2: a phone shows the arrow there, while a tablet first
        // shows it at depth 3.
        QTest::newRow("phone, second screen") << true << false << false << 2 << true;
        QTest::newRow("tablet, first screen") << false << false << true << 1 << false;
        QTest::newRow("tablet, second screen") << true << false << true << 2 << false;
        QTest::newRow("tablet, third screen") << true << false << true << 3 << true;
        // There is a way back and the depth is 3, which leaves the hidden flag as the reason for
        // no arrow.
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
        // A title gets two lines when it stands alone and gives one up when there is a subtitle.
        QCOMPARE(itemTitleLines(true), 1);
        QCOMPARE(itemTitleLines(false), 2);
        // The false says that no line count was given. The text then decides: 1 without a line
        // break, 0 with one.
        QCOMPARE(itemSubtitleLines("one line", false, 0), 1);
        QCOMPARE(itemSubtitleLines("two\nlines", false, 0), 0);
        QCOMPARE(itemSubtitleLines("given", true, 3), 3);
        // A given count is used as it is, like the 3 above, but a negative one becomes 0.
        QCOMPARE(itemSubtitleLines("given", true, -1), 0);
    }

    void chevronAndDividers() {
        // Each refused case below differs from this one in a single argument, so every condition
        // is tested by itself.
        QVERIFY(itemShowsChevron(true, true, false));
        QVERIFY(!itemShowsChevron(false, true, false));
        QVERIFY(!itemShowsChevron(true, true, true));
        QVERIFY(!itemShowsChevron(true, false, false));
        // Three rows that all ask for a divider: the third gets none.
        QVERIFY(groupRowShowsDivider(0, 3, true));
        QVERIFY(groupRowShowsDivider(1, 3, true));
        QVERIFY(!groupRowShowsDivider(2, 3, true));
        // The first of three rows could have a divider, but it does not ask for one.
        QVERIFY(!groupRowShowsDivider(0, 3, false));
    }

    void growingFieldRows() {
        QCOMPARE(multiTextInputMaxRows(76), 3);
        QCOMPARE(multiTextInputMaxRows(120), 5);
        // Even a very small height must leave one row, never zero.
        QCOMPARE(multiTextInputMaxRows(10), 1);
    }

    void editActionsReachOnlyTheEditMethods() {
        FakeField field;
        QVERIFY(runEditAction(&field, "copy"));
        QVERIFY(runEditAction(&field, "selectAll"));
        QVERIFY(runEditAction(&field, "paste"));
        QVERIFY(!runEditAction(&field, "undo"));  // the field offers no undo
        QVERIFY(!runEditAction(&field, "clear")); // not an Edit menu action
        // Every QObject has this slot, so a lookup by name alone would find it and delete the
        // field.
        QVERIFY(!runEditAction(&field, "deleteLater"));
        QVERIFY(!runEditAction(nullptr, "copy"));
        // The refused actions must leave no trace here: "clear" would be in the list if its call
        // had gone through.
        QCOMPARE(field.calls, QStringList({"copy", "selectAll", "paste"}));
    }

    void avatarLooks_data() {
        QTest::addColumn<QString>("flavor");
        QTest::addColumn<QString>("imageUrl");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("inTextColor");
        // The only row with inTextColor true; the other agents are drawn in a colour of their own.
        QTest::newRow("codex in the text colour") << "codex"
                                                  << ""
                                                  << "agent"
                                                  << "agents/codex" << true;
        QTest::newRow("ccr in its own colour") << "ccr"
                                               << ""
                                               << "agent"
                                               << "agents/ccr" << false;
        QTest::newRow("claude") << "claude"
                                << ""
                                << "agent"
                                << "agents/claude" << false;
        QTest::newRow("gemini") << "gemini"
                                << ""
                                << "agent"
                                << "agents/gemini" << false;
        QTest::newRow("qwen") << "qwen"
                              << ""
                              << "agent"
                              << "agents/qwen" << false;
        QTest::newRow("pi") << "pi"
                            << ""
                            << "agent"
                            << "agents/pi" << false;
        // A name that is not known still counts as a flavour, so it leads to an agent icon and not
        // to the app's.
        QTest::newRow("unknown flavour draws Claude") << "unknown"
                                                      << ""
                                                      << "agent"
                                                      << "agents/claude" << false;
        QTest::newRow("flavour wins over the image") << "qwen"
                                                     << "https://x/a.png"
                                                     << "agent"
                                                     << "agents/qwen" << false;
        // With an empty flavour the image address decides, and the icon name stays empty.
        QTest::newRow("image") << ""
                               << "https://x/a.png"
                               << "image"
                               << "" << false;
        QTest::newRow("neither: the app icon") << ""
                                               << ""
                                               << "app"
                                               << "" << false;
    }
    void avatarLooks() {
        QFETCH(QString, flavor);
        QFETCH(QString, imageUrl);
        QFETCH(QString, kind);
        QFETCH(QString, icon);
        QFETCH(bool, inTextColor);
        const AvatarLook look = avatarLook(flavor, imageUrl);
        QCOMPARE(look.kind, kind);
        QCOMPARE(look.icon, icon);
        QCOMPARE(look.iconInTextColor, inTextColor);
        // Every other agent icon has a colour of its own.
        QCOMPARE(look.iconColor.isEmpty(), kind != "agent" || inTextColor);
    }

    // A session's avatar is its agent's, the default agent's when it names none: never the app icon.
    void sessionAvatars_data() {
        QTest::addColumn<QString>("flavor");
        QTest::addColumn<QString>("icon");
        QTest::newRow("no flavour: the default agent") << ""
                                                       << "agents/claude";
        // Two spaces are not an empty string, so this row shows that blanks also count as no
        // flavour.
        QTest::newRow("blank flavour") << "  "
                                       << "agents/claude";
        QTest::newRow("codex") << "codex"
                               << "agents/codex";
        QTest::newRow("gemini") << "gemini"
                                << "agents/gemini";
        QTest::newRow("unknown flavour") << "newagent"
                                         << "agents/claude";
    }
    void sessionAvatars() {
        QFETCH(QString, flavor);
        QFETCH(QString, icon);
        // No image is passed, so an empty flavour that got through would give the kind "app" and
        // fail the next check.
        const AvatarLook look = avatarLook(sessionAvatarFlavor(flavor), {});
        QCOMPARE(look.kind, QStringLiteral("agent"));
        QCOMPARE(look.icon, icon);
    }

    void avatarIcons() {
        // These names come without the "agents/" prefix that avatarLook() gives its icons.
        QCOMPARE(avatarIconFor("unknown"), QStringLiteral("claude"));
        QCOMPARE(avatarIconFor("codex"), QStringLiteral("codex"));
        // An empty flavour gives the app icon here, unlike an unknown one, which falls back to
        // Claude.
        QCOMPARE(avatarIconFor(""), QStringLiteral("app"));
    }

    void headersFromRouteOptions() {
        HeaderOptions hidden;
        hidden.headerShown = false;
        hidden.title = "Settings";
        // A hidden header yields no spec at all, even with a title set and a way back.
        QVERIFY(!createHeader(hidden, true, false, 2));

        HeaderOptions titled;
        titled.title = "Settings";
        const auto spec = createHeader(titled, true, false, 2);
        // QVERIFY leaves the test when it fails, so the reads through spec below never touch an
        // empty optional.
        QVERIFY(spec);
        QCOMPARE(spec->title, QStringLiteral("Settings"));
        // Black is the tint when the options name none.
        QCOMPARE(spec->tint, QStringLiteral("#000000"));
        QVERIFY(spec->backArrow);

        // The same options are changed step by step from here on, so the order of the checks
        // matters. The title is still "Settings", which shows that headerTitle wins over it.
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
        // "Settings" and "Appearance" are both still set, so the empty title is due to the
        // element.
        QCOMPARE(custom->title, QString());
    }

    void pullingPastTheTopRefreshesOnce() {
        QVERIFY(!pullStartsRefresh(0, false));
        // One unit short of the distance does nothing; reaching it exactly is enough to start.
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
        // The smallest button has the wider hitSlop, 12 against 8 for the normal one.
        QCOMPARE(roundButtonMetrics("small").hitSlop, 12);
        // An unknown size name gets the same height as "large".
        QCOMPARE(roundButtonMetrics("huge").height, 48);
    }
};

// A QCoreApplication is enough because no test opens a window. The moc file has to be included
// below since the Q_OBJECT classes are declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestComponents)
#include "test_components.moc"
