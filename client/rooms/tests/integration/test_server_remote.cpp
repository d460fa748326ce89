#include "connection/rest_client.h"
#include "rooms/agent_relay.h"
#include "rooms/rooms_remote.h"
#include "standin.h"

#include <QCoroTask>
#include <QTest>

using namespace tandry;
using namespace tandry::rooms;
using namespace tandry::testing;

// The server's key-value store as Rooms sync sees it, against the stand-in over real sockets.
class ServerRemoteTest : public QObject {
    Q_OBJECT
    StandIn standIn;
    AuthCredentials credentials;

private slots:
    void initTestCase() {
        if (!standIn.available())
            QFAIL(qPrintable(standIn.missingReason()));
        const StandIn::Account account = standIn.createAccount();
        credentials = {account.token, account.secret};
    }

    // A write based on a version the key has moved past is a conflict, which sync answers by reading again;
    // any other failure would leave the key stuck behind the server's copy.
    void staleWriteIsAVersionConflict() {
        RestClient rest(RestClient::Dependencies{standIn.network(), [this] { return standIn.url(); }, nullptr,
                                                 Backoff(BackoffOptions{{}, 50, {}, {}}), true});
        const auto currentCredentials = [this] {
            return credentials;
        };
        AgentRelay relay(AgentRelay::Dependencies{standIn.network(), [this] { return standIn.url(); },
                                                  currentCredentials, 0});
        ServerRoomsRemote remote(rest, currentCredentials, relay);

        bool done = false;
        qint64 first = -1;
        bool conflict = false;
        QString other;
        [](ServerRoomsRemote& remote, qint64& first, bool& conflict, QString& other,
           bool& done) -> QCoro::Task<> {
            first = co_await remote.set(QStringLiteral("rooms.test"), QStringLiteral("one"), -1);
            try {
                co_await remote.set(QStringLiteral("rooms.test"), QStringLiteral("two"), -1);
            } catch (const VersionConflict&) {
                conflict = true;
            } catch (const std::exception& error) {
                other = QString::fromUtf8(error.what());
            }
            done = true;
        }(remote, first, conflict, other, done);
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY(first >= 0);
        QCOMPARE(other, QString());
        QVERIFY(conflict);
    }
};

QTEST_GUILESS_MAIN(ServerRemoteTest)
#include "test_server_remote.moc"
