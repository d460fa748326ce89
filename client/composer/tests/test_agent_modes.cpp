/*
 * Checks the rules behind the composer's agent settings and keys: which flavour an agent counts
 * as, the modes that are stepped through, the badge for a permission mode, the size of the context
 * window and its warning, and the action for a key press. The functions are called with plain
 * values, with no window or session. Each _data slot lists the rows for the slot of the same name,
 * which Qt Test runs once per row. The lists of modes and the badge texts depend on the flavour,
 * so one mode name can give different results for two agents.
 */
#include "composer/agent_modes.h"
#include "composer/key_rules.h"

#include <QTest>

using namespace tandry::composer;

// Lets both enums be column types of a table; the macro must stand outside any namespace, so the
// names are written in full.
Q_DECLARE_METATYPE(tandry::composer::Flavour)
Q_DECLARE_METATYPE(tandry::composer::KeyAction)

class TestAgentModes : public QObject {
    Q_OBJECT

private slots:
    void flavour_data() {
        QTest::addColumn<QString>("metadataFlavour");
        QTest::addColumn<QString>("agentType");
        QTest::addColumn<Flavour>("expected");
        QTest::newRow("no flavour, no type") << ""
                                             << "" << Flavour::Claude;
        QTest::newRow("codex flavour") << "codex"
                                       << "" << Flavour::Codex;
        QTest::newRow("codex type") << ""
                                    << "codex" << Flavour::Codex;
        QTest::newRow("ccr type") << ""
                                  << "ccr" << Flavour::Ccr;
        // The two inputs disagree here, and the one that says "ccr" counts.
        QTest::newRow("ccr flavour") << "ccr"
                                     << "claude" << Flavour::Ccr;
        // There is no flavour for this one, so it counts as Claude; contextWindowSize still tells
        // them apart, as it takes the raw strings.
        QTest::newRow("qwen flavour") << "qwen"
                                      << "" << Flavour::Claude;
        QTest::newRow("pi type") << ""
                                 << "pi" << Flavour::Claude;
    }
    void flavour() {
        QFETCH(QString, metadataFlavour);
        QFETCH(QString, agentType);
        QFETCH(Flavour, expected);
        QCOMPARE(flavourOf(metadataFlavour, agentType), expected);
    }

    void shiftTabCycle_data() {
        QTest::addColumn<Flavour>("flavour");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        // A missing mode stands for "default", so the step goes on to the one after it.
        QTest::newRow("claude missing is default") << Flavour::Claude << ""
                                                   << "acceptEdits";
        QTest::newRow("claude default") << Flavour::Claude << "default"
                                        << "acceptEdits";
        QTest::newRow("claude plan") << Flavour::Claude << "plan"
                                     << "bypassPermissions";
        QTest::newRow("claude wraps") << Flavour::Claude << "bypassPermissions"
                                      << "default";
        // A mode outside the list cannot be stepped from, so the cycle starts at its first entry,
        // "default", and not at the one after it.
        QTest::newRow("claude unknown gives first") << Flavour::Claude << "yolo"
                                                    << "default";
        // Ccr steps as Claude does: "default", "acceptEdits", "plan", "bypassPermissions", then
        // round again.
        QTest::newRow("ccr uses claude's list") << Flavour::Ccr << "acceptEdits"
                                                << "plan";
        QTest::newRow("codex default") << Flavour::Codex << "default"
                                       << "read-only";
        QTest::newRow("codex read-only") << Flavour::Codex << "read-only"
                                         << "safe-yolo";
        QTest::newRow("codex yolo wraps") << Flavour::Codex << "yolo"
                                          << "default";
        QTest::newRow("codex unknown gives first") << Flavour::Codex << "plan"
                                                   << "default";
    }
    void shiftTabCycle() {
        QFETCH(Flavour, flavour);
        QFETCH(QString, current);
        QFETCH(QString, next);
        QCOMPARE(nextPermissionMode(flavour, current), next);
    }

    void modelCycle_data() {
        QTest::addColumn<Flavour>("flavour");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::newRow("codex outside the cycle") << Flavour::Codex << "gpt-5-high"
                                                 << "gpt-5-codex-high";
        // No model counts as "gpt-5-codex-high" here, so the next is medium, not the first entry
        // again.
        QTest::newRow("codex none is high") << Flavour::Codex << ""
                                            << "gpt-5-codex-medium";
        QTest::newRow("codex low") << Flavour::Codex << "gpt-5-codex-low"
                                   << "default";
        QTest::newRow("codex wraps") << Flavour::Codex << "default"
                                     << "gpt-5-codex-high";
        // An empty model counts as "default" for Claude, so the first step already gives "opus".
        QTest::newRow("claude none is default") << Flavour::Claude << ""
                                                << "opus";
        QTest::newRow("claude opus") << Flavour::Claude << "opus"
                                     << "fable";
        QTest::newRow("claude wraps") << Flavour::Claude << "haiku"
                                      << "default";
        // "haiku" already wraps to "default", so this model is no part of the cycle and falls back
        // to its first entry.
        QTest::newRow("claude adaptive") << Flavour::Claude << "adaptiveUsage"
                                         << "default";
    }
    void modelCycle() {
        QFETCH(Flavour, flavour);
        QFETCH(QString, current);
        QFETCH(QString, next);
        QCOMPARE(nextModelMode(flavour, current), std::optional<QString>(next));
    }

    void managedModelHasNoCycleOrChoices() {
        QCOMPARE(nextModelMode(Flavour::Ccr, "default"), std::nullopt);
        QVERIFY(modelModes(Flavour::Ccr).isEmpty());
        // The title and the note remain although there is nothing to choose; for Claude the note
        // key is empty.
        QCOMPARE(modelTitleKey(Flavour::Ccr), QStringLiteral("agentInput.ccrModel.title"));
        QCOMPARE(modelNoteKey(Flavour::Ccr), QStringLiteral("agentInput.ccrModel.managed"));
        QVERIFY(modelNoteKey(Flavour::Claude).isEmpty());
        QVERIFY(effortModes(Flavour::Ccr).isEmpty());
        QVERIFY(effortModes(Flavour::Codex).isEmpty());
        // Fixed counts: adding or removing a mode must change these numbers too.
        QCOMPARE(effortModes(Flavour::Claude).size(), 6);
        QCOMPARE(modelModes(Flavour::Codex).size(), 8);
        // Checks the order as well: index 3 is the fourth entry, and moving "default" would fail
        // here.
        QCOMPARE(modelModes(Flavour::Codex)[3].labelKey, QStringLiteral("agentInput.model.default"));
    }

    void badge_data() {
        QTest::addColumn<Flavour>("flavour");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("colour");
        QTest::newRow("claude default") << Flavour::Claude << "default"
                                        << "agentInput.permissionMode.default"
                                        << "textSecondary";
        QTest::newRow("claude edits") << Flavour::Claude << "acceptEdits"
                                      << "agentInput.permissionMode.badgeAcceptAllEdits"
                                      << "permission.acceptEdits";
        QTest::newRow("claude bypass") << Flavour::Claude << "bypassPermissions"
                                       << "agentInput.permissionMode.badgeBypassAllPermissions"
                                       << "permission.bypass";
        QTest::newRow("codex safe") << Flavour::Codex << "safe-yolo"
                                    << "agentInput.codexPermissionMode.badgeSafeYolo"
                                    << "permission.safeYolo";
        QTest::newRow("codex default") << Flavour::Codex << "default"
                                       << "agentInput.codexPermissionMode.default"
                                       << "textSecondary";
        // The text depends on the flavour but the colour on the mode: "yolo" has no Claude text,
        // yet keeps its own colour.
        QTest::newRow("foreign mode: no text, its colour") << Flavour::Claude << "yolo"
                                                           << ""
                                                           << "permission.yolo";
        QTest::newRow("unknown mode") << Flavour::Codex << "whatever"
                                      << ""
                                      << "textSecondary";
    }
    void badge() {
        QFETCH(Flavour, flavour);
        QFETCH(QString, mode);
        QFETCH(QString, key);
        QFETCH(QString, colour);
        const PermissionBadge badge = permissionBadge(flavour, mode);
        QCOMPARE(badge.key, key);
        QCOMPARE(badge.colour, colour);
    }

    void contextWindow_data() {
        QTest::addColumn<QString>("flavour");
        QTest::addColumn<QString>("agentType");
        QTest::addColumn<QString>("modelMode");
        QTest::addColumn<int>("size");
        QTest::newRow("codex whatever the mode") << "codex"
                                                 << ""
                                                 << "opus" << 200000;
        // "default" gives 1000000 for Claude, but the agent type alone is enough to keep Codex at
        // 200000.
        QTest::newRow("codex type") << ""
                                    << "codex"
                                    << "default" << 200000;
        // The next row gives 1000000 for the same model, so the raw flavour decides, even though
        // flavourOf turns this one into Claude.
        QTest::newRow("qwen") << "qwen"
                              << ""
                              << "sonnet" << 200000;
        QTest::newRow("sonnet") << "claude"
                                << ""
                                << "sonnet" << 1000000;
        QTest::newRow("adaptive") << ""
                                  << ""
                                  << "adaptiveUsage" << 1000000;
        QTest::newRow("default") << ""
                                 << ""
                                 << "default" << 1000000;
        QTest::newRow("haiku") << ""
                               << ""
                               << "haiku" << 200000;
        // An empty mode is not read as "default" here, as it is when stepping through Claude's
        // models: it gets the small window.
        QTest::newRow("no mode") << ""
                                 << ""
                                 << "" << 200000;
        QTest::newRow("unknown") << ""
                                 << ""
                                 << "gpt-5-high" << 200000;
    }
    void contextWindow() {
        QFETCH(QString, flavour);
        QFETCH(QString, agentType);
        QFETCH(QString, modelMode);
        QFETCH(int, size);
        QCOMPARE(contextWindowSize(flavour, agentType, modelMode), size);
    }

    void contextWarning_data() {
        QTest::addColumn<double>("contextSize");
        QTest::addColumn<int>("window");
        QTest::addColumn<bool>("always");
        QTest::addColumn<int>("percent"); // -1: nothing shown
        QTest::addColumn<bool>("critical");
        // 10000 of 200000 are left, exactly 5 %, and that limit itself is critical.
        QTest::newRow("5 % left is critical") << 190000.0 << 200000 << false << 5 << true;
        // 11000 left is 5.5 %, shown as 6 and no longer critical.
        QTest::newRow("just over 5 % is a warning") << 189000.0 << 200000 << false << 6 << false;
        QTest::newRow("10 % left is a warning") << 180000.0 << 200000 << false << 10 << false;
        // 22000 left is 11 %, beyond the 10 % up to which a warning shows unasked.
        QTest::newRow("11 % left shows nothing") << 178000.0 << 200000 << false << -1 << false;
        QTest::newRow("large window shows nothing") << 150000.0 << 1000000 << false << -1 << false;
        // 850000 of 1000000 are left; asking for it shows the 85 % although it is no cause for a
        // warning.
        QTest::newRow("large window when asked") << 150000.0 << 1000000 << true << 85 << false;
        // The remainder would be -25 %, so it is held at 0.
        QTest::newRow("over the window is 0 %") << 250000.0 << 200000 << false << 0 << true;
        // A size of 0 gives no result even when the display is always wanted.
        QTest::newRow("no context size") << 0.0 << 200000 << true << -1 << false;
    }
    void contextWarning() {
        QFETCH(double, contextSize);
        QFETCH(int, window);
        QFETCH(bool, always);
        QFETCH(int, percent);
        QFETCH(bool, critical);
        // The full name is needed: inside the class, contextWarning alone would find this slot,
        // not the function under test.
        const auto warning = tandry::composer::contextWarning(contextSize, window, always);
        QCOMPARE(warning ? warning->percentLeft : -1, percent);
        QCOMPARE(warning && warning->critical, critical);
    }

    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<int>("suggestions");
        QTest::addColumn<bool>("abortAllowed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<KeyAction>("action");
        QTest::newRow("enter over the list applies")
            << int(Qt::Key_Return) << false << 2 << true << "/co" << KeyAction::ApplySuggestion;
        // Shift makes no new line while the list is open.
        QTest::newRow("shift+enter over the list applies")
            << int(Qt::Key_Return) << true << 2 << false << "/co" << KeyAction::ApplySuggestion;
        QTest::newRow("tab over the list applies")
            << int(Qt::Key_Tab) << false << 1 << false << "@s" << KeyAction::ApplySuggestion;
        // Abort is allowed here, but the open list takes the key first.
        QTest::newRow("escape over the list does not abort")
            << int(Qt::Key_Escape) << false << 1 << true << "/c" << KeyAction::Consume;
        QTest::newRow("up over the list")
            << int(Qt::Key_Up) << false << 3 << false << "/" << KeyAction::SelectPrevious;
        QTest::newRow("down over the list")
            << int(Qt::Key_Down) << false << 3 << false << "/" << KeyAction::SelectNext;
        QTest::newRow("up without list")
            << int(Qt::Key_Up) << false << 0 << false << "a" << KeyAction::Default;
        QTest::newRow("escape aborts") << int(Qt::Key_Escape) << false << 0 << true << "" << KeyAction::Abort;
        QTest::newRow("escape without abort")
            << int(Qt::Key_Escape) << false << 0 << false << "" << KeyAction::Default;
        QTest::newRow("enter sends") << int(Qt::Key_Return) << false << 0 << false << " hi "
                                     << KeyAction::Send;
        QTest::newRow("keypad enter sends")
            << int(Qt::Key_Enter) << false << 0 << false << "hi" << KeyAction::Send;
        // Only blanks and a line break, so there is nothing to send and the key keeps its normal
        // effect.
        QTest::newRow("enter on blank is a new line") << int(Qt::Key_Return) << false << 0 << false << "  \n"
                                                      << KeyAction::Default;
        QTest::newRow("shift+enter is a new line")
            << int(Qt::Key_Return) << true << 0 << false << "hi" << KeyAction::Default;
        // Qt reports Shift+Tab as Key_Backtab, so this key needs its own case beside Key_Tab.
        QTest::newRow("backtab cycles")
            << int(Qt::Key_Backtab) << true << 0 << false << "" << KeyAction::NextPermissionMode;
        QTest::newRow("plain tab moves on to the buttons")
            << int(Qt::Key_Tab) << false << 0 << false << "hi" << KeyAction::FocusNext;
    }
    void keys() {
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(int, suggestions);
        QFETCH(bool, abortAllowed);
        QFETCH(QString, text);
        QFETCH(KeyAction, action);
        // The fixed false and true are the states varied in the next test: no abort is running,
        // and the mode action exists.
        QCOMPARE(keyAction({key, shift, suggestions, abortAllowed, false, true, text}), action);
    }

    void keysWhileAbortingOrWithoutModeAction() {
        // Abort is allowed and the list is closed, yet Escape does nothing special while an abort
        // runs.
        QCOMPARE(keyAction({Qt::Key_Escape, false, 0, true, true, true, ""}), KeyAction::Default);
        // The sixth value is false: with no mode action to run, Backtab keeps its normal effect.
        QCOMPARE(keyAction({Qt::Key_Backtab, true, 0, false, false, false, ""}), KeyAction::Default);
    }
};

// The keys are passed as plain numbers, so a QCoreApplication without a display is enough.
QTEST_GUILESS_MAIN(TestAgentModes)
#include "test_agent_modes.moc"
