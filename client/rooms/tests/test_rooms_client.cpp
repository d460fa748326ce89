#include "rooms/rooms_client.h"
#include "store/key_value_store.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;

// What the program holds for the Rooms screens: nothing reaches an agent while the user is signed out.
class RoomsClientTest : public QObject {
    Q_OBJECT

private slots:
    void signedOutSendsNothing() {
        QTemporaryDir folder;
        KeyValueStore store(folder.path(), "rooms");
        QNetworkAccessManager network;
        RoomsClient client({&network, [] { return QStringLiteral("http://127.0.0.1:1"); },
                            [] { return std::optional<AuthCredentials>(); }, &store, nullptr, "device"});
        client.storage().seedDefaultRooms();
        const QJsonObject agent = client.storage().agents().first();
        const QString thread = agent.value("threadId").toString();
        QVERIFY(!client.start());
        client.send(thread, "hello");
        QVERIFY(!client.service().dispatch().isRunning(thread));
        const auto record = client.storage().thread(thread);
        QVERIFY(!record || record->value("messages").toArray().isEmpty());
    }
};

QTEST_GUILESS_MAIN(RoomsClientTest)
#include "test_rooms_client.moc"
