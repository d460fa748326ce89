// Two accounts of the stand-in become friends through the screens' models: one finds the other by user
// name and asks, the other sees the request and accepts; each store follows the relationship as it changes.
#include "friends/friends_models.h"
#include "sync_harness.h"

#include <QSignalSpy>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;

namespace {

// Upper limit in milliseconds for each timed wait below.
constexpr int kWait = 10000;

// Searches the three lists in turn and returns the first match's status, or "none" when the user
// is in no list.
QString statusOf(const FriendsListModel& list, const QString& userId) {
    for (const QVariantList& rows : {list.pending(), list.requested(), list.friends()})
        for (const QVariant& row : rows)
            if (row.toMap().value("id").toString() == userId)
                return row.toMap().value("status").toString();
    return QStringLiteral("none");
}

} // namespace

class FriendshipRoad : public QObject {
    Q_OBJECT

    StandIn standIn;

private slots:
    void initTestCase() {
        if (!standIn.available())
            QSKIP(qPrintable(standIn.missingReason()));
    }

    void findAskAcceptAndRemove() {
        const StandIn::Account ada = standIn.createAccount();
        const StandIn::Account bea = standIn.createAccount();
        // The time in the user names keeps them apart from accounts of earlier runs, so the search
        // can expect exactly one result.
        const QString unique = QString::number(QDateTime::currentMSecsSinceEpoch());
        standIn.control("PUT", "/control/accounts/" + ada.id + "/profile",
                        QJsonObject{{"username", "ada" + unique}, {"firstName", "Ada"}});
        standIn.control(
            "PUT", "/control/accounts/" + bea.id + "/profile",
            QJsonObject{{"username", "bea" + unique}, {"firstName", "<i>Bea</i>"}, {"bio", "Hi & bye"}});

        SyncHarness adaClient(standIn, ada);
        SyncHarness beaClient(standIn, bea);
        QVERIFY(adaClient.restoreConnected());
        // Each list reads only its own client's store, so Bea has to be connected too for Ada's
        // request to show up.
        QVERIFY(beaClient.restoreConnected());

        FriendsListModel adaList, beaList;
        adaList.setSync(adaClient.sync.get());
        beaList.setSync(beaClient.sync.get());

        // Ada searches Bea by user name and asks.
        FriendSearchModel search;
        search.setSync(adaClient.sync.get());
        search.setQuery("bea" + unique);
        QTRY_COMPARE_WITH_TIMEOUT(search.results().size(), 1, kWait);
        const QVariantMap found = search.results().first().toMap();
        QCOMPARE(found.value("id").toString(), bea.id);
        // The tags come back unchanged: the model hands on the plain name and leaves escaping to
        // the view.
        QCOMPARE(found.value("displayName").toString(), QString("<i>Bea</i>"));
        QCOMPARE(found.value("buttonTextKey").toString(), QString("friends.addFriend"));
        search.sendRequest(bea.id);
        // Checked at once, because the model marks the request before its first wait.
        QVERIFY(search.sending());
        QTRY_VERIFY_WITH_TIMEOUT(!search.sending(), kWait);
        // One relationship seen from two sides: "requested" for the one who asked, "pending" for
        // the one who was asked.
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(adaList, bea.id), QString("requested"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(beaList, ada.id), QString("pending"), kWait);

        // Bea opens Ada's profile and accepts; the actions turn into "remove".
        UserProfileModel profile;
        profile.setSync(beaClient.sync.get());
        // The engine is already set, so giving the id is what starts the load.
        profile.setUserId(ada.id);
        // Not loading is also true after a failed load, so the user must be filled as well.
        QTRY_VERIFY_WITH_TIMEOUT(!profile.loading() && !profile.user().isEmpty(), kWait);
        QCOMPARE(profile.user().value("status").toString(), QString("pending"));
        profile.act("accept");
        // The status comes from the answer to the accept call, which replaces the profile's user;
        // it does not wait for Bea's store.
        QTRY_COMPARE_WITH_TIMEOUT(profile.user().value("status").toString(), QString("friend"), kWait);
        QCOMPARE(profile.actions().first().toMap().value("action").toString(), QString("remove"));
        // Ada's side made no call here, so this shows that the acceptance reached her store
        // through her connection.
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(adaList, bea.id), QString("friend"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(beaList, ada.id), QString("friend"), kWait);

        // An unknown user is not found.
        UserProfileModel missing;
        missing.setSync(adaClient.sync.get());
        missing.setUserId("no-such-user");
        // A null answer sets notFound; a thrown failure would leave it false and this wait would
        // time out.
        QTRY_VERIFY_WITH_TIMEOUT(missing.notFound(), kWait);
    }
};

QTEST_MAIN(FriendshipRoad)
#include "test_friendship_road.moc"
