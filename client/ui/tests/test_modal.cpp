/*
 * Checks Modal, through which callers open dialogs, together with ModalHost, which keeps the open
 * ones as a stack and turns user actions into answers. A host attaches to a Modal when it is
 * constructed; with no host attached, questions are answered at once as cancelled. With one, a
 * confirm or prompt waits until a button, a submitted text, a cancel or the removal of its dialog
 * settles it. The awaitable variants go through the helper finish, which spins an event loop until
 * the task delivers.
 */
#include "ui/modal.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace tandry;

// Runs a task to its end. (QCoro::waitFor does not build under clang 14 with UBSan.)
template <typename T> static T finish(QCoro::Task<T> task) {
    // Stays empty until the task delivers, which tells a finished task from one still running.
    std::optional<T> result;
    QEventLoop loop;
    // The callback holds references to result and loop. It may run inside this very call when the
    // task is already complete.
    task.then([&](T value) {
        result = std::move(value);
        loop.quit();
    });
    // For a task that is already complete, quit has run before the loop started and has no lasting
    // effect, so entering the loop then would wait forever. Calls without a host take this path.
    if (!result)
        loop.exec();
    return *result;
}

class TestModal : public QObject {
    Q_OBJECT

    static void fixIds(Modal& modal) {
        // The counter is shared because the id source outlives this function, and copies of the
        // lambda must go on counting together. It is raised before use, so the first id is "m1".
        auto n = std::make_shared<int>(0);
        modal.setIdSource([n] { return QStringLiteral("m%1").arg(++*n); });
    }

private Q_SLOTS:
    void withoutAHostNothingShowsAndAnswersComeAtOnce() {
        Modal modal;
        // An unset optional means the callback has not run, which a plain bool could not tell from
        // the answer false.
        std::optional<bool> confirmed;
        modal.confirm("Delete?", {}, {}, [&](bool v) { confirmed = v; });
        QCOMPARE(confirmed, std::optional<bool>(false));
        // The outer optional says whether the callback ran; the inner one is the answer, empty
        // when the prompt was cancelled.
        std::optional<std::optional<QString>> entered;
        modal.prompt("Name", {}, {}, [&](std::optional<QString> v) { entered = v; });
        QVERIFY(entered.has_value());
        QVERIFY(!entered->has_value());
        // An empty id tells the caller that no dialog was opened.
        QCOMPARE(modal.show({}), QString());
        modal.alert("Hello"); // nothing happens, nothing breaks
        modal.hide("x");
        modal.hideAll();
        QCOMPARE(finish(modal.confirmAsync("Sure?")), false);
        QCOMPARE(finish(modal.promptAsync("Name")), std::optional<QString>());
    }

    // Each row: what opens, what the user does, what the caller hears.
    void answers_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("answer"); // "true", "false", "null" or the text
        QTest::newRow("confirm second button") << "confirm"
                                               << "button1"
                                               << "true";
        QTest::newRow("confirm first button") << "confirm"
                                              << "button0"
                                              << "false";
        QTest::newRow("confirm escape") << "confirm"
                                        << "escape"
                                        << "false";
        // "pending" is the value heard starts with, so this row expects that the callback has not
        // run.
        QTest::newRow("confirm backdrop keeps waiting") << "confirm"
                                                        << "backdrop"
                                                        << "pending";
        // The spaces around the text must survive: a prompt's answer is not trimmed.
        QTest::newRow("prompt text") << "prompt"
                                     << "submit: hi "
                                     << " hi ";
        // Submitting nothing is still an answer and has to differ from a cancel, which is heard as
        // "null".
        QTest::newRow("prompt empty text is not null") << "prompt"
                                                       << "submit:"
                                                       << "";
        QTest::newRow("prompt cancel") << "prompt"
                                       << "cancel"
                                       << "null";
        QTest::newRow("prompt escape") << "prompt"
                                       << "escape"
                                       << "null";
        QTest::newRow("prompt backdrop keeps waiting") << "prompt"
                                                       << "backdrop"
                                                       << "pending";
    }
    void answers() {
        QFETCH(QString, kind);
        QFETCH(QString, action);
        QFETCH(QString, answer);
        Modal modal;
        // The host has to exist before the dialog is opened; otherwise the question would be
        // answered at once and no action could reach it.
        ModalHost host(modal);
        QString heard = QStringLiteral("pending");
        int calls = 0;
        if (kind == u"confirm")
            modal.confirm("Delete?", "It cannot be undone", {{}, "Delete", true}, [&](bool v) {
                heard = v ? "true" : "false";
                ++calls;
            });
        else
            modal.prompt("Name", {}, {"placeholder", "", {}, {}, {}}, [&](std::optional<QString> v) {
                heard = v.value_or("null");
                ++calls;
            });
        QCOMPARE(host.modals().size(), 1);
        // The last character is the button's index, so "button1" presses button 1. "submit:" is
        // seven characters long, so mid(7) leaves just the text, or an empty string when nothing
        // follows.
        if (action.startsWith(u"button"))
            host.pressButton(action.right(1).toInt());
        else if (action.startsWith(u"submit:"))
            host.submitPrompt(action.mid(7));
        else if (action == u"cancel")
            host.cancelPrompt();
        else if (action == u"escape")
            host.dismiss();
        else if (action == u"backdrop")
            host.pressBackdrop();
        QCOMPARE(heard, answer);
        // A dialog leaves the host exactly when its answer is given, so only the pending rows
        // still have one open.
        QCOMPARE(host.modals().isEmpty(), answer != u"pending");
        // A second action never answers twice.
        host.dismiss();
        // In the pending rows the dismiss above gives the first answer; in the others it finds no
        // dialog left and must not call back again.
        QVERIFY(calls <= 1);
    }

    void confirmationButtonsAndAlertButtons() {
        Modal modal;
        ModalHost host(modal);
        // The labels are left empty to get the default texts, and the true flag gives the second
        // button its destructive style.
        modal.confirm("Delete?", {}, {{}, {}, true}, [](bool) {});
        const auto confirmButtons = host.topButtons();
        QCOMPARE(confirmButtons.size(), 2);
        QCOMPARE(confirmButtons[0].text, QStringLiteral("Cancel"));
        QCOMPARE(confirmButtons[0].style, QStringLiteral("cancel"));
        QCOMPARE(confirmButtons[1].text, QStringLiteral("OK"));
        QCOMPARE(confirmButtons[1].style, QStringLiteral("destructive"));
        // Clears the confirmation, so that the buttons and counts below belong to the alerts
        // alone.
        host.hideAllModals();

        modal.alert("Plain");
        QCOMPARE(host.topButtons().size(), 1);
        QCOMPARE(host.topButtons()[0].text, QStringLiteral("OK"));
        // Two buttons sit side by side; stacking starts at three.
        QVERIFY(!ModalHost::buttonsStacked(2));
        QVERIFY(ModalHost::buttonsStacked(3));

        QString pressed;
        // The plain alert is still open underneath, so this one makes two, and topButtons now
        // describes the new one.
        modal.alert("Choose", {},
                    {{"One", "default", [&] { pressed = "one"; }, {}},
                     {"Two", "default", [&] { pressed = "two"; }, {}},
                     {"Three", "cancel", {}, {}}});
        QCOMPARE(host.topButtons().size(), 3);
        host.pressBackdrop(); // an alert's backdrop does nothing
        QCOMPARE(host.modals().size(), 2);
        // Runs the action of the second button and closes only the top alert, which uncovers the
        // plain one.
        host.pressButton(1);
        QCOMPARE(pressed, QStringLiteral("two"));
        QCOMPARE(host.modals().size(), 1);
        host.pressButton(0); // the plain alert's OK
        QVERIFY(host.modals().isEmpty());
    }

    // Where the keyboard starts (and what Enter runs) and what Escape stands for, by the buttons' styles.
    void keyboardButtons_data() {
        QTest::addColumn<QStringList>("styles");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("cancelButton");
        // -1 means that no button plays the part.
        QTest::newRow("none") << QStringList{} << -1 << -1;
        QTest::newRow("one unset") << QStringList{""} << 0 << -1;
        QTest::newRow("confirm") << QStringList{"cancel", "default"} << 1 << 0;
        // The destructive button is passed over, so Enter lands on the cancel button, which is
        // also what Escape stands for.
        QTest::newRow("destructive confirm") << QStringList{"cancel", "destructive"} << 0 << 0;
        QTest::newRow("last default wins") << QStringList{"", "default", "cancel"} << 1 << 2;
        // The unset style is preferred to both neighbours. All the rows fit one rule: take the
        // last button that is neither cancel nor destructive, or button 0 if there is none.
        QTest::newRow("three with one destructive") << QStringList{"cancel", "", "destructive"} << 1 << 0;
        // With nothing else to choose, even a destructive button becomes the default.
        QTest::newRow("only destructive") << QStringList{"destructive"} << 0 << -1;
    }
    void keyboardButtons() {
        QFETCH(QStringList, styles);
        QFETCH(int, defaultButton);
        QFETCH(int, cancelButton);
        QList<AlertButton> buttons;
        for (const QString& style : styles)
            buttons.append({QStringLiteral("B"), style, {}, {}});
        QCOMPARE(ModalHost::defaultButton(buttons), defaultButton);
        QCOMPARE(ModalHost::cancelButton(buttons), cancelButton);
    }

    // Escape on an alert is its cancel button, action included; an alert without one only closes.
    void escapeOnAnAlertRunsItsCancelButton() {
        Modal modal;
        ModalHost host(modal);
        QStringList pressed;
        modal.alert("Discard?", {},
                    {{"Keep", "cancel", [&] { pressed << "keep"; }, {}},
                     {"Discard", "destructive", [&] { pressed << "discard"; }, {}}});
        host.dismiss();
        QCOMPARE(pressed, QStringList{"keep"});
        QVERIFY(host.modals().isEmpty());
        modal.alert("Later", {}, {{"Now", "default", [&] { pressed << "now"; }, {}}});
        host.dismiss();
        // The list has not grown: "now" did not run, although the alert closed.
        QCOMPARE(pressed, QStringList{"keep"});
        QVERIFY(host.modals().isEmpty());
    }

    void alertOpenedOverAConfirmationCoversItUntilClosed() {
        Modal modal;
        fixIds(modal);
        ModalHost host(modal);
        std::optional<bool> confirmed;
        modal.confirm("Leave?", {}, {}, [&](bool v) { confirmed = v; });
        modal.alert("Saved");
        QCOMPARE(host.top()->type, QStringLiteral("alert"));
        host.pressButton(0);
        QCOMPARE(host.top()->type, QStringLiteral("confirm"));
        // The press went to the alert on top and did not reach the confirmation below it.
        QVERIFY(!confirmed); // still waiting
        host.pressButton(1);
        QCOMPARE(confirmed, std::optional<bool>(true));
    }

    void customDialogsShowHideAndCloseFromTheBackdrop() {
        Modal modal;
        fixIds(modal);
        ModalHost host(modal);
        QSignalSpy changed(&host, &ModalHost::modalsChanged);
        // The config is filled by position, with the component in twelfth place; a field inserted
        // before it would shift the text into the wrong member.
        const QString a = modal.show({{}, {}, {}, {}, {}, {}, {}, false, {}, {}, {}, "A.qml", {}});
        const QString b = modal.show({{}, {}, {}, {}, {}, {}, {}, false, {}, {}, {}, "B.qml", {}});
        QCOMPARE(a, QStringLiteral("m1"));
        // No type was given above, so show itself marks the dialog as custom.
        QCOMPARE(host.top()->type, QStringLiteral("custom"));
        QCOMPARE(host.top()->component, QStringLiteral("B.qml"));
        modal.hide(a); // hiding one below the top leaves the top
        QCOMPARE(host.top()->id, b);
        // Unlike a confirm, a prompt or an alert, a custom dialog closes when its backdrop is
        // pressed.
        host.pressBackdrop();
        QVERIFY(host.modals().isEmpty());
        modal.show({});
        modal.show({});
        modal.hideAll();
        QVERIFY(host.modals().isEmpty());
        // Two shows, one hide, one backdrop press, two more shows and one hideAll make seven.
        // Closing two dialogs through hideAll therefore signals once, not once for each dialog.
        QCOMPARE(changed.size(), 7);
    }

    void presentations() {
        ModalConfig c;
        c.type = "confirm";
        // A confirmation has no look of its own and is presented as an alert.
        QCOMPARE(modalPresentation(c), QStringLiteral("alert"));
        c.type = "prompt";
        QCOMPARE(modalPresentation(c), QStringLiteral("prompt"));
        c.type = "custom";
        c.component = "qrc:/Tandry/App/Settings.qml";
        QCOMPARE(modalPresentation(c), QStringLiteral("custom"));
        // Only the component has changed since the previous check, so it alone selects the palette
        // presentation.
        c.component = "qrc:/Tandry/App/CommandPalette.qml";
        QCOMPARE(modalPresentation(c), QStringLiteral("command-palette"));
    }

    void escapeAndPromptInputDecisions() {
        QVERIFY(escapeClosesLayer("command-palette"));
        for (const char* presentation : {"alert", "prompt", "custom", ""})
            QVERIFY2(!escapeClosesLayer(presentation), presentation);

        // The type is a C string so that it can also serve as the failure message.
        struct Case {
            const char* type;
            bool secure;
            Qt::InputMethodHints hints;
        };
        // An empty or unknown type gets the same hints as "default". The hints are compared for
        // equality, so an extra flag fails as well as a missing one.
        const Case cases[] = {
            {"default", false, Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText},
            {"", false, Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText},
            {"unknown", false, Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText},
            {"email-address", false, Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase},
            {"numeric", false, Qt::ImhDigitsOnly},
            {"secure-text", true,
             Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText},
        };
        for (const Case& c : cases) {
            const PromptInput input = promptInput(c.type);
            QVERIFY2(input.secure == c.secure, c.type);
            QVERIFY2(input.hints == c.hints, c.type);
        }
    }

    void generatedIdsAreBase36TimeAndRandom() {
        Modal modal;
        const QString a = modal.generateId(), b = modal.generateId();
        // Two ids made in a row can share a millisecond, so the time alone would not keep them
        // apart.
        QVERIFY(a != b);
        const QString time = QString::number(QDateTime::currentMSecsSinceEpoch(), 36);
        // An id longer than the time in base 36 must carry something besides it.
        QVERIFY(a.size() > time.size());
        for (const QChar c : a)
            QVERIFY(c.isDigit() || (c >= u'a' && c <= u'z'));
    }

    void awaitedAnswersArriveWhenTheUserDecides() {
        Modal modal;
        ModalHost host(modal);
        // Queued before finish is called, because finish blocks; the press is delivered once its
        // event loop runs, when the dialog is already open.
        QTimer::singleShot(0, &host, [&] { host.pressButton(1); });
        QCOMPARE(finish(modal.confirmAsync("Sure?")), true);
        QTimer::singleShot(0, &host, [&] { host.submitPrompt(QString()); });
        const std::optional<QString> text = finish(modal.promptAsync("Name"));
        // Even a null string, once submitted, counts as an answer and not as a cancel.
        QVERIFY(text.has_value());
        QCOMPARE(*text, QString());
    }

    // A dialog taken away without the user's answer (hide by id, hide all, the host unmounted) answers as a
    // cancel, so that nobody waits for it forever; custom dialogs and alerts have nothing to settle.
    void dialogsHiddenWithoutAnAnswerSettleAsCancelled() {
        Modal modal;
        fixIds(modal);
        // Held by pointer so that the host can be destroyed and replaced while the Modal lives on.
        auto host = std::make_unique<ModalHost>(modal);
        std::optional<bool> first, second, third;
        std::optional<std::optional<QString>> name, other;
        modal.confirm("One?", {}, {}, [&](bool v) { first = v; }); // m1
        modal.prompt("Name", {}, {}, [&](auto v) { name = v; });   // m2
        modal.show({});                                            // m3
        modal.hide("m1");
        QCOMPARE(first, std::optional<bool>(false));
        // Hiding by id settles that dialog alone; the prompt still waits, and with the custom
        // dialog it makes the two that remain.
        QVERIFY(!name.has_value());
        QCOMPARE(host->modals().size(), 2);
        modal.hideAll();
        QVERIFY(name.has_value() && !name->has_value());
        QVERIFY(host->modals().isEmpty());

        modal.confirm("Two?", {}, {}, [&](bool v) { second = v; });
        modal.prompt("Other", {}, {}, [&](auto v) { other = v; });
        // Destroying the host settles both open questions, though the Modal itself still exists.
        host.reset();
        QCOMPARE(second, std::optional<bool>(false));
        QVERIFY(other.has_value() && !other->has_value());

        // The same Modal accepts a new host once the old one is gone, and its questions wait for
        // the user again.
        host = std::make_unique<ModalHost>(modal);
        QTimer::singleShot(0, host.get(), [&] { modal.hideAll(); });
        QCOMPARE(finish(modal.confirmAsync("Three?")), false);
        modal.confirm("Four?", {}, {}, [&](bool v) { third = v; });
        host->pressButton(1); // a button still answers normally
        QCOMPARE(third, std::optional<bool>(true));
    }

    void pendingAnswersSettleWhenModalGoesAway() {
        // Both results are declared outside the block because the callbacks write to them while it
        // is being left.
        std::optional<bool> confirmed;
        std::optional<std::optional<QString>> entered;
        {
            Modal modal;
            // Declared after the Modal, so it is destroyed first and its Modal is still alive at
            // that moment.
            ModalHost host(modal);
            modal.confirm("Sure?", {}, {}, [&](bool v) { confirmed = v; });
            modal.prompt("Name", {}, {}, [&](std::optional<QString> v) { entered = v; });
        }
        QCOMPARE(confirmed, std::optional<bool>(false));
        QVERIFY(entered.has_value() && !entered->has_value());
    }
};

// The guiless main still creates a core application, which the event loops and timers used here
// depend on.
QTEST_GUILESS_MAIN(TestModal)
#include "test_modal.moc"
