// Names, buttons and actions of the friends screens, and a profile's actions against fake calls.
#include "friends/friends_models.h"
#include "friends/user_text.h"

#include <QSignalSpy>
#include <QTest>

using namespace tandry;

namespace {

// Reduces each action to its id, with "?" added when its `confirm` is not empty: the "remove"
// action with confirmation "remove" becomes "remove?".
QStringList actionIds(const QVariantList& actions) {
    QStringList ids;
    for (const QVariant& action : actions)
        ids << action.toMap().value("action").toString() +
                   (action.toMap().value("confirm").toString().isEmpty() ? QString() : QStringLiteral("?"));
    return ids;
}

} // namespace

class TestUserText : public QObject {
    Q_OBJECT

private slots:
    void displayName_data() {
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<QString>("name");
        QTest::newRow("both names") << QJsonObject{{"firstName", "Ada"},
                                                   {"lastName", "Lovelace"},
                                                   {"username", "ada"}}
                                    << "Ada Lovelace";
        // A JSON null reads as an empty string, so the last name is dropped without leaving a
        // trailing blank.
        QTest::newRow("last name null")
            << QJsonObject{{"firstName", "Ada"}, {"lastName", QJsonValue()}, {"username", "ada"}} << "Ada";
        // The last name is a single blank: it counts as empty only because each part is trimmed
        // first, and then the user name is used.
        QTest::newRow("empty names") << QJsonObject{{"firstName", ""}, {"lastName", " "}, {"username", "ada"}}
                                     << "ada";
        // The name comes back unescaped, so whoever displays it has to treat it as plain text.
        QTest::newRow("markup stays text")
            << QJsonObject{{"firstName", "<b>Bo</b>"}, {"username", "bo"}} << "<b>Bo</b>";
    }
    void displayName() {
        QFETCH(QJsonObject, user);
        QFETCH(QString, name);
        QCOMPARE(userDisplayName(user), name);
    }

    void statusesAndTheirActions_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("actions"); // "?" marks a confirmation first
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("none") << "none" << QStringList{"request"} << "friends.addFriend" << true;
        QTest::newRow("requested") << "requested" << QStringList{"cancel?"} << "friends.requestSent" << false;
        QTest::newRow("pending") << "pending" << QStringList{"accept", "deny"} << "friends.requestPending"
                                 << false;
        QTest::newRow("friend") << "friend" << QStringList{"remove?"} << "friends.alreadyFriends" << false;
        QTest::newRow("rejected") << "rejected" << QStringList{"request"} << "friends.addFriend" << true;
        // A status neither function knows falls through to their last return, the same as "none"
        // and "rejected".
        QTest::newRow("unknown") << "blocked" << QStringList{"request"} << "friends.addFriend" << true;
    }
    void statusesAndTheirActions() {
        QFETCH(QString, status);
        QFETCH(QStringList, actions);
        QFETCH(QString, button);
        QFETCH(bool, enabled);
        QCOMPARE(actionIds(profileActions(status)), actions);
        const QVariantMap state = searchButtonState(status, false);
        QCOMPARE(state.value("textKey").toString(), button);
        QCOMPARE(state.value("enabled").toBool(), enabled);
        // Sending takes precedence over the status, so the button is busy for each row of the
        // table.
        QVERIFY(searchButtonState(status, true).value("busy").toBool());
    }

    void githubAddress() {
        QCOMPARE(githubProfileUrl("octo-cat"), QString("https://github.com/octo-cat"));
        // Neither a dot nor a slash is allowed, so a name can't change the path of the address.
        // The empty name below fails because a first letter or digit is required.
        QCOMPARE(githubProfileUrl("../evil"), QString());
        QCOMPARE(githubProfileUrl(""), QString());
    }

    // Accepting a pending request turns the actions into the remove action once the answer arrives; a
    // request answered with null alerts and leaves the profile as it was.
    void profileActionsFollowTheAnswer() {
        // The fakes capture these locals by reference and read them when called, so the changes
        // made halfway through the test reach the second model.
        QJsonObject user{{"id", "u2"}, {"username", "bea"}, {"firstName", "Bea"}, {"status", "pending"}};
        QStringList calls;
        bool nullAnswers = false;
        FriendsCalls fake;
        // These coroutines reach their captures through the lambda object, which must live as long
        // as they use it. They never suspend before co_return, so the body is finished when the
        // call returns; a co_await added here would need that lifetime checked.
        fake.profile = [&](QString id) -> QCoro::Task<std::optional<QJsonObject>> {
            calls << "profile " + id;
            co_return user;
        };
        fake.add = [&](QString id) -> QCoro::Task<std::optional<QJsonObject>> {
            calls << "add " + id;
            if (nullAnswers)
                co_return std::nullopt;
            // Only a copy becomes a friend; `user` itself stays pending, so the new actions can
            // come only from the answer to the add call.
            QJsonObject friendNow = user;
            friendNow["status"] = "friend";
            co_return friendNow;
        };
        fake.remove = [&](QString id) -> QCoro::Task<std::optional<QJsonObject>> {
            calls << "remove " + id;
            co_return std::nullopt;
        };
        UserProfileModel model;
        QSignalSpy alerts(&model, &UserProfileModel::alertRequested);
        // The user id is set before the calls here and after them for `other` below: a model has
        // to load its profile in either order.
        model.setUserId("u2");
        model.setCalls(fake);
        QTRY_VERIFY(!model.loading());
        QCOMPARE(actionIds(model.actions()), (QStringList{"accept", "deny"}));
        // A pending request offers only "accept" and "deny". The list of calls checked below has a
        // single "remove u2", the one sent after the accept.
        model.act("remove"); // not offered: nothing is sent
        model.act("accept");
        QTRY_COMPARE(actionIds(model.actions()), QStringList{"remove?"});
        model.act("remove");
        // The actions look the same before and after this removal, so the end of the busy state is
        // what shows that the call has been answered.
        QTRY_VERIFY(model.busyAction().isEmpty());
        QCOMPARE(actionIds(model.actions()), QStringList{"remove?"}); // a null removal changes nothing
        // The exact list also shows that the profile was loaded once and not fetched again after
        // an action.
        QCOMPARE(calls, (QStringList{"profile u2", "add u2", "remove u2"}));
        // A null answer to a removal raises no alert, unlike the null answer to a request further
        // down.
        QCOMPARE(alerts.count(), 0);

        // From here the same fakes report no relationship and answer an add with null.
        user["status"] = "none";
        nullAnswers = true;
        UserProfileModel other;
        QSignalSpy otherAlerts(&other, &UserProfileModel::alertRequested);
        other.setCalls(fake);
        other.setUserId("u2");
        QTRY_VERIFY(!other.loading());
        other.act("request");
        QTRY_COMPARE(otherAlerts.count(), 1);
        // The alert's first argument is a text key, not the wording itself.
        QCOMPARE(otherAlerts.first().at(0).toString(), QString("friends.bothMustHaveGithub"));
        QCOMPARE(actionIds(other.actions()), QStringList{"request"});
    }

    void unknownUserIsNotFound() {
        FriendsCalls fake;
        fake.profile = [](QString) -> QCoro::Task<std::optional<QJsonObject>> {
            co_return std::nullopt;
        };
        UserProfileModel model;
        model.setCalls(fake);
        model.setUserId("nobody");
        QTRY_VERIFY(!model.loading());
        QVERIFY(model.notFound());
        // A user who was not found gets no actions at all, although profileActions would offer
        // "request" for an empty status.
        QVERIFY(model.actions().isEmpty());
    }
};

// No window system is needed, but the QTRY macros and the coroutines do need the event loop of the
// core application this creates.
QTEST_GUILESS_MAIN(TestUserText)
#include "test_user_text.moc"
