/*
 * These table-driven tests pin down the text frames of the connection at two layers: Engine.IO
 * packets outside, Socket.IO packets inside them. Rows give a text and either the parts it must
 * split into or the fact that it must be refused. Accepted packets are also encoded again, so
 * parser and encoder are held to the same format. The last test fixes the exact text of the frames
 * the client builds, where both layers' type digits stand side by side.
 */
#include "connection/frame_codec.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace tandry;
using namespace tandry::frames;

// Lets an optional ack id be a column of a QTest data table, which stores its values by metatype.
Q_DECLARE_METATYPE(std::optional<qint64>)

class FrameCodecTest : public QObject {
    Q_OBJECT

private slots:
    // In rows marked invalid, the type and data columns are fillers; the test returns before it
    // fetches them.
    void enginePackets_data() {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("data");

        // The first character is the packet type and the rest is passed on as it stands: this
        // layer does not look into the JSON.
        QTest::newRow("open") << R"(0{"sid":"a","pingInterval":25000,"pingTimeout":20000})" << true << 0
                              << R"({"sid":"a","pingInterval":25000,"pingTimeout":20000})";
        QTest::newRow("close") << "1" << true << 1 << "";
        QTest::newRow("ping") << "2" << true << 2 << "";
        QTest::newRow("ping with probe") << "2probe" << true << 2 << "probe";
        QTest::newRow("pong") << "3" << true << 3 << "";
        // A message carries a Socket.IO packet: 4 is removed here, and the 2 that follows stays in
        // the data as the inner packet's type.
        QTest::newRow("message") << "42[\"x\"]" << true << 4 << "2[\"x\"]";
        QTest::newRow("noop") << "6" << true << 6 << "";
        QTest::newRow("empty") << "" << false << 0 << "";
        // The type digits end at 6, so 7 is refused although it is a digit.
        QTest::newRow("unknown type") << "7" << false << 0 << "";
        QTest::newRow("letter") << "x2" << false << 0 << "";
        // In Engine.IO a leading b marks binary data sent as base64 text; this parser takes no
        // such frames.
        QTest::newRow("binary marker") << "b4AAA" << false << 0 << "";
    }

    void enginePackets() {
        QFETCH(QString, frame);
        QFETCH(bool, valid);
        const auto packet = parseEnginePacket(frame);
        QCOMPARE(packet.has_value(), valid);
        // Leaves before the optional is dereferenced, which would be undefined for a refused
        // frame.
        if (!valid)
            return;
        QFETCH(int, type);
        QFETCH(QString, data);
        QCOMPARE(int(packet->type), type);
        QCOMPARE(packet->data, data);
        // The round trip is compared as text, so the encoder must give back the very same
        // characters, with nothing added when the data is empty.
        QCOMPARE(encodeEnginePacket(packet->type, packet->data), frame);
    }

    void engineOpen_data() {
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("timeout");

        // The two fields that have no column here, upgrades and maxPayload, must not make the
        // parser refuse the handshake.
        QTest::newRow("full")
            << R"({"sid":"s1","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})"
            << true << 25000 << 20000;
        QTest::newRow("no sid") << R"({"pingInterval":25000,"pingTimeout":20000})" << false << 0 << 0;
        // A number written as text is refused rather than converted.
        QTest::newRow("interval as text")
            << R"({"sid":"s","pingInterval":"25000","pingTimeout":20000})" << false << 0 << 0;
        QTest::newRow("negative timeout")
            << R"({"sid":"s","pingInterval":25000,"pingTimeout":-1})" << false << 0 << 0;
        // 1e300 is a valid JSON number but far outside the range of an int, so the range has to be
        // checked before any conversion: casting such a double to int is undefined behaviour.
        QTest::newRow("huge interval")
            << R"({"sid":"s","pingInterval":1e300,"pingTimeout":1})" << false << 0 << 0;
        QTest::newRow("not json") << "{sid" << false << 0 << 0;
        QTest::newRow("array") << "[]" << false << 0 << 0;
    }

    void engineOpen() {
        QFETCH(QString, data);
        QFETCH(bool, valid);
        const auto open = parseEngineOpen(data);
        QCOMPARE(open.has_value(), valid);
        if (!valid)
            return;
        QFETCH(int, interval);
        QFETCH(int, timeout);
        QCOMPARE(open->pingInterval, interval);
        QCOMPARE(open->pingTimeout, timeout);
        // The sid has no column because the table has a single valid row; another valid row must
        // use s1 too or bring a column of its own.
        QCOMPARE(open->sid, QStringLiteral("s1"));
    }

    // The text reads from left to right as a type digit, an optional namespace that starts with a
    // slash and ends at a comma, an optional ack id in digits, and optional JSON. A missing
    // namespace is expected as "/".
    void socketPackets_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("nsp");
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::addColumn<QJsonValue>("data");

        const std::optional<qint64> none;
        QTest::newRow("connect with auth")
            << R"(0{"token":"t","clientType":"user-scoped"})" << true << 0 << "/" << none
            << QJsonValue(QJsonObject{{"token", "t"}, {"clientType", "user-scoped"}});
        QTest::newRow("connect answer") << R"(0{"sid":"abc","pid":"p1"})" << true << 0 << "/" << none
                                        << QJsonValue(QJsonObject{{"sid", "abc"}, {"pid", "p1"}});
        // Absent data is expected as Undefined, which QJsonValue keeps distinct from a JSON null.
        QTest::newRow("connect bare") << "0" << true << 0 << "/" << none << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("connect other namespace")
            << R"(0/admin,{"a":1})" << true << 0 << "/admin" << none << QJsonValue(QJsonObject{{"a", 1}});
        QTest::newRow("connect error") << R"(4{"message":"Invalid token"})" << true << 4 << "/" << none
                                       << QJsonValue(QJsonObject{{"message", "Invalid token"}});
        QTest::newRow("event") << R"(2["update",{"seq":1}])" << true << 2 << "/" << none
                               << QJsonValue(QJsonArray{"update", QJsonObject{{"seq", 1}}});
        // The type is a single digit, so 213 reads as type 2 with ack id 13, not as one number.
        QTest::newRow("event with ack id")
            << R"(213["rpc-call",{"method":"s:abort"}])" << true << 2 << "/" << std::optional<qint64>(13)
            << QJsonValue(QJsonArray{"rpc-call", QJsonObject{{"method", "s:abort"}}});
        // The comma closes the namespace, and the digits after it are the id: 2/chat,7 gives type
        // 2, namespace /chat and id 7.
        QTest::newRow("event in namespace with id")
            << R"(2/chat,7["m"])" << true << 2 << "/chat" << std::optional<qint64>(7)
            << QJsonValue(QJsonArray{"m"});
        QTest::newRow("ack") << R"(313[{"ok":true,"result":"AAA="}])" << true << 3 << "/"
                             << std::optional<qint64>(13)
                             << QJsonValue(QJsonArray{QJsonObject{{"ok", true}, {"result", "AAA="}}});
        // Id 0 is a real id and must not be confused with having none. An empty array is allowed
        // for an ack, while an event needs at least its name.
        QTest::newRow("ack without args")
            << "30[]" << true << 3 << "/" << std::optional<qint64>(0) << QJsonValue(QJsonArray{});
        QTest::newRow("disconnect") << "1" << true << 1 << "/" << none << QJsonValue(QJsonValue::Undefined);

        // A filler for refused rows, whose data is never fetched.
        const QJsonValue nothing;
        QTest::newRow("empty") << "" << false << 0 << "" << none << nothing;
        // Types 5 and 6 are Socket.IO's binary event and binary ack; the parser refuses them even
        // when they are well formed.
        QTest::newRow("binary event")
            << R"(51-["a",{"_placeholder":true,"num":0}])" << false << 0 << "" << none << nothing;
        QTest::newRow("binary ack") << R"(61-1[{"_placeholder":true,"num":0}])" << false << 0 << "" << none
                                    << nothing;
        QTest::newRow("unknown type") << "9" << false << 0 << "" << none << nothing;
        QTest::newRow("event without array") << R"(2{"a":1})" << false << 0 << "" << none << nothing;
        // An event's array must open with its name as text, so both an empty array and one that
        // starts with a number are refused.
        QTest::newRow("event with empty array") << "2[]" << false << 0 << "" << none << nothing;
        QTest::newRow("event name not text") << "2[1,2]" << false << 0 << "" << none << nothing;
        QTest::newRow("event with broken json") << R"(2["a",)" << false << 0 << "" << none << nothing;
        // The JSON has to reach the end of the text: neither stray characters nor a second value
        // may follow it.
        QTest::newRow("event with trailing text") << R"(2["a"]x)" << false << 0 << "" << none << nothing;
        QTest::newRow("two json values") << R"(2["a"],["b"])" << false << 0 << "" << none << nothing;
        QTest::newRow("ack without id") << "3[1]" << false << 0 << "" << none << nothing;
        QTest::newRow("ack with object") << R"(31{"a":1})" << false << 0 << "" << none << nothing;
        // The digits after the type exceed the largest qint64, 9223372036854775807. The packet
        // must be refused, not given a wrapped or clamped id that could match another call.
        QTest::newRow("ack id overflow")
            << "399999999999999999999999[1]" << false << 0 << "" << none << nothing;
        // The shape of the data depends on the type: connect takes an object or nothing,
        // disconnect takes nothing, and a connect error must have data.
        QTest::newRow("connect with array") << "0[1]" << false << 0 << "" << none << nothing;
        QTest::newRow("disconnect with data") << R"(1{"a":1})" << false << 0 << "" << none << nothing;
        QTest::newRow("connect error without data") << "4" << false << 0 << "" << none << nothing;
    }

    void socketPackets() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto packet = parseSocketPacket(text);
        QCOMPARE(packet.has_value(), valid);
        if (!valid)
            return;
        QFETCH(int, type);
        QFETCH(QString, nsp);
        QFETCH(std::optional<qint64>, id);
        QFETCH(QJsonValue, data);
        QCOMPARE(int(packet->type), type);
        QCOMPARE(packet->nsp, nsp);
        // Comparing the optionals tells a missing id from id 0 as well as checking the number.
        QCOMPARE(packet->id, id);
        QCOMPARE(packet->data, data);
        // Every packet the parser accepts encodes back to a text that parses to the same packet.
        const auto again = parseSocketPacket(encodeSocketPacket(*packet));
        // Here the parsed parts are compared, not the text, because QJsonObject sorts its keys:
        // the first row puts token before clientType, and encoding reverses them.
        QVERIFY(again);
        QCOMPARE(again->data, packet->data);
        QCOMPARE(again->id, packet->id);
        QCOMPARE(again->nsp, packet->nsp);
    }

    void clientFrames() {
        // The leading 40 is two digits from two layers: 4 for an Engine.IO message, then 0 for a
        // Socket.IO connect.
        QCOMPARE(connectFrame(QJsonObject{{"clientType", "user-scoped"}, {"token", "tok"}}),
                 QStringLiteral(R"(40{"clientType":"user-scoped","token":"tok"})"));
        QCOMPARE(eventFrame("message", QJsonObject{{"sid", "s1"}}, std::nullopt),
                 QStringLiteral(R"(42["message",{"sid":"s1"}])"));
        // 4212 reads as message 4, event 2 and ack id 12. With no id, as in the frame above, the
        // array follows 42 directly.
        QCOMPARE(eventFrame("rpc-call", QJsonObject{{"method", "m:x"}}, 12),
                 QStringLiteral(R"(4212["rpc-call",{"method":"m:x"}])"));
        // Undefined data adds no element, so the array holds the event name alone.
        QCOMPARE(eventFrame("ping-me", QJsonValue(QJsonValue::Undefined), std::nullopt),
                 QStringLiteral(R"(42["ping-me"])"));
        // In 433 the first 3 is the ack type and the second is the id being answered.
        QCOMPARE(ackFrame(3, QJsonArray{true}), QStringLiteral("433[true]"));
    }
};

QTEST_GUILESS_MAIN(FrameCodecTest)
#include "test_frame_codec.moc"
