// Reading the server's list of sessions with simdjson gives what reading it with QJsonDocument gives
// (sessionListOf), for hand-picked answers, malformed ones and generated ones.
#include "encryption/json.h"
#include "encryption/session_list.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

using namespace tandry;

namespace {

// A body that fails to parse becomes a null value here, so sessionListOf runs for malformed
// answers too and the comparison covers them like any other case.
QList<SessionListRecord> readWithQt(const QByteArray& body) {
    return sessionListOf(parseJson(body).value_or(QJsonValue()));
}

QString describe(const QList<SessionListRecord>& records) {
    QStringList out;
    const auto text = [](const std::optional<QString>& t) {
        return t ? "'" + *t + "'" : QString("<none>");
    };
    // The four-argument arg() fills its places in one pass, so a "%1" inside a record's own text
    // is not taken for a place to fill.
    for (const SessionListRecord& r : records)
        out << QString("{%1 m=%2 a=%3 k=%4}")
                   .arg(QString::fromUtf8(toJson(r.record)), text(r.metadata), text(r.agentState),
                        text(r.dataEncryptionKey));
    return out.join(", ");
}

// Draws from eight equally likely kinds, the default branch standing for roll 7. The numbers are
// both whole and fractional, and the text in case 5 mixes UTF-8 characters of two, three and four
// bytes with a quote, a backslash and a newline, which have to be escaped in JSON.
QJsonValue randomValue(QRandomGenerator& random) {
    switch (random.bounded(8)) {
    case 0:
        return QJsonValue::Null;
    case 1:
        return random.bounded(2) == 1;
    case 2:
        return double(random.bounded(-1000, 1000000));
    case 3:
        return random.generateDouble() * 1e15;
    case 4:
        return QString("t-%1").arg(random.bounded(50));
    case 5:
        return QString::fromUtf8("é✓😀\"\\\n-%1").arg(random.bounded(9));
    case 6:
        return QJsonArray{1, "x", QJsonObject{{"y", 2.5}}};
    default:
        return QJsonObject{{"k", 1}, {"lastMessage", QJsonObject{{"createdAt", 3}}}};
    }
}

QJsonValue randomRecord(QRandomGenerator& random) {
    // One entry in twenty may be anything, so lists also hold entries that are plain numbers, text
    // or arrays.
    if (random.bounded(20) == 0)
        return randomValue(random); // not an object at all
    QJsonObject record;
    // Rolls 0 to 6 keep the usual value, 7 and 8 put in a random one, and 9 leaves the key out:
    // 70, 20 and 10 percent. The usual value is worked out before the roll, so its random draw is
    // spent even when the key is left out.
    const auto maybe = [&](const char* key, QJsonValue usual) {
        const int roll = random.bounded(10);
        if (roll < 7)
            record.insert(key, usual);
        else if (roll < 9)
            record.insert(key, randomValue(random));
    };
    maybe("id", QString("s-%1").arg(random.bounded(100000)));
    maybe("seq", double(random.bounded(100000)));
    maybe("createdAt", 1700000000000.0 + random.bounded(1000000));
    maybe("updatedAt", 1700000000000.0 + random.bounded(1000000));
    maybe("active", random.bounded(2) == 1);
    maybe("metadata", "bWV0YWRhdGE=");
    maybe("metadataVersion", double(random.bounded(9)));
    maybe("agentState", "c3RhdGU=");
    maybe("agentStateVersion", double(random.bounded(9)));
    maybe("dataEncryptionKey", "AGtleQ==");
    maybe("lastMessage", QJsonObject{{"createdAt", 1700000000000.0}});
    return record;
}

// Answers picked to show where two JSON readers part, and malformed answers, which give no sessions.
QList<std::pair<const char*, QByteArray>> listCases() {
    QList<std::pair<const char*, QByteArray>> cases;
    cases.append(
        {"usual", QByteArray(R"({"sessions":[{"id":"a","seq":1,"createdAt":5,"updatedAt":6,)"
                             R"("active":true,"activeAt":6,"metadata":"TQ==","metadataVersion":2,)"
                             R"("agentState":"QQ==","agentStateVersion":3,"dataEncryptionKey":"Sw==",)"
                             R"("lastMessage":{"createdAt":4,"x":[1,{"y":null}]}}]})")});
    // The first record lacks the three sealed fields; the second has them as null, a number and an
    // object, three ways of not being text.
    cases.append({"sealed fields absent or not text",
                  QByteArray(R"({"sessions":[{"id":"a"},{"id":"b","metadata":null,"agentState":3,)"
                             R"("dataEncryptionKey":{"k":"v"}}]})")});
    cases.append({"empty list", QByteArray(R"({"sessions":[]})")});
    cases.append({"no list", QByteArray(R"({"other":[]})")});
    cases.append({"list not an array", QByteArray(R"({"sessions":{"id":"a"}})")});
    cases.append({"not an object", QByteArray(R"([{"sessions":[]}])")});
    cases.append({"not JSON", QByteArray(R"({"sessions":[{"id":"a")")});
    cases.append({"empty", QByteArray()});
    cases.append({"trailing text", QByteArray(R"({"sessions":[{"id":"a"}]} x)")});
    cases.append({"entries of every kind",
                  QByteArray(R"({"sessions":[null,1,"x",[],{},{"id":7},{"id":"b","seq":"3"}]})")});
    // The second "sessions" replaces the whole first list, so the answer holds only "z", whose key
    // is "K" and not 5. The first list repeats keys within a record that is itself discarded.
    cases.append({"duplicate keys: the last counts",
                  QByteArray(R"({"sessions":[{"id":"a","id":"b","metadata":"M1","metadata":"M2",)"
                             R"("agentState":"A1","agentState":null,"seq":1,"seq":2}],)"
                             R"("sessions":[{"id":"z","dataEncryptionKey":5,"dataEncryptionKey":"K"}]})")});
    // The integer has 30 digits, more than 64 bits can hold, and 1e400 is beyond the range of a
    // double.
    cases.append({"huge numbers",
                  QByteArray(R"({"sessions":[{"id":"a","seq":123456789012345678901234567890,"x":1e400}]})")});
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly. The others are the
    // smallest signed and the largest unsigned 64-bit integers, and the largest finite double.
    cases.append(
        {"large integers",
         QByteArray(R"({"sessions":[{"id":"a","seq":9007199254740993,"createdAt":-9223372036854775808,)"
                    R"("u":18446744073709551615,"d":0.1,"e":1.7976931348623157e308}]})")});
    cases.append(
        {"escapes", QByteArray(R"({"sessions":[{"id":"a\u00e9\ud83d\ude00\n\"","q\"k\\":"\/x\u0001",)"
                               R"("metadata":"TQ\u003d\u003d"}]})")});
    // A high surrogate with nothing after it, and a low one with nothing before it: valid as JSON
    // escapes, but not as Unicode text.
    cases.append(
        {"half a surrogate pair", QByteArray(R"({"sessions":[{"id":"a\ud800","metadata":"\udc00b"}]})")});
    cases.append({"invalid UTF-8", QByteArray("{\"sessions\":[{\"id\":\"a\xff\xfe\"}]}")});
    cases.append(
        {"non-ASCII text", QByteArray("{\"sessions\":[{\"id\":\"a\",\"metadata\":\"T\xc3\xa9Q\"}]}")});
    cases.append({"deeply nested", QByteArray("{\"sessions\":[{\"id\":\"a\",\"x\":" + QByteArray(900, '[') +
                                              QByteArray(900, ']') + "}]}")});
    cases.append({"too deep", QByteArray("{\"sessions\":[{\"id\":\"a\",\"x\":" + QByteArray(5000, '[') +
                                         QByteArray(5000, ']') + "}]}")});
    // The root object, the session array and the record are three levels already, so depth - 3
    // brackets make the total equal to depth. The range steps across 1024, simdjson's default
    // depth limit, where being off by one would show.
    for (int depth = 1018; depth <= 1026; ++depth) {
        // The cases keep bare pointers to their names, so the names must outlive this call.
        // Growing the list moves the QByteArray handles but not their character buffers, so
        // earlier pointers stay valid. Each call adds nine more names.
        static QList<QByteArray> names;
        names.append("nesting " + QByteArray::number(depth));
        cases.append({names.last().constData(),
                      QByteArray("{\"sessions\":[{\"id\":\"a\",\"x\":" + QByteArray(depth - 3, '[') +
                                 QByteArray(depth - 3, ']') + "}]}")});
    }
    cases.append({"number too small for a double", QByteArray(R"({"sessions":[{"id":"a","seq":1e-400}]})")});
    cases.append({"number too small elsewhere", QByteArray(R"({"sessions":[{"id":"a"}],"x":1e-999})")});
    cases.append({"negative zero", QByteArray(R"({"sessions":[{"id":"a","seq":-0,"createdAt":-0.0}]})")});
    cases.append({"byte order mark", QByteArray("\xef\xbb\xbf{\"sessions\":[{\"id\":\"a\"}]}")});
    // The length has to be given, since QByteArray would otherwise stop at the null byte. It
    // counts the 27 bytes of the text, the null included; change it along with the text.
    cases.append({"null byte in a string", QByteArray("{\"sessions\":[{\"id\":\"a\0b\"}]}", 27)});
    cases.append({"escaped null", QByteArray(R"({"sessions":[{"id":"a\u0000b","metadata":"\u0000"}]})")});
    // 15 bytes of JSON and one null byte after them, again counted by hand.
    cases.append({"null byte after", QByteArray("{\"sessions\":[]}\0", 16)});
    return cases;
}

} // namespace

class TestSessionList : public QObject {
    Q_OBJECT
private slots:
    void agreesWithQJsonDocument_data() {
        QTest::addColumn<QByteArray>("body");
        for (const auto& [name, body] : listCases())
            QTest::newRow(name) << body;
    }
    // Runs once for each row of the _data slot. The text is compared first for a readable failure,
    // then the records themselves, in case the text hides a difference.
    void agreesWithQJsonDocument() {
        QFETCH(QByteArray, body);
        const auto expected = readWithQt(body);
        const auto read = readSessionList(body);
        QCOMPARE(describe(read), describe(expected));
        QVERIFY(read == expected);
    }

    void usualRecordIsSplit() {
        // Relies on the "usual" case staying first in listCases().
        const auto read = readSessionList(listCases().first().second);
        QCOMPARE(read.size(), 1);
        QCOMPARE(read[0].metadata, std::optional<QString>("TQ=="));
        QCOMPARE(read[0].agentState, std::optional<QString>("QQ=="));
        QCOMPARE(read[0].dataEncryptionKey, std::optional<QString>("Sw=="));
        QCOMPARE(read[0].record.value("id").toString(), QString("a"));
        // The sealed fields are taken out of the record, not copied: what stays behind must no
        // longer hold them.
        QVERIFY(!read[0].record.contains("metadata") && !read[0].record.contains("agentState") &&
                !read[0].record.contains("dataEncryptionKey"));
        QCOMPARE(read[0].record.value("lastMessage").toObject().value("createdAt").toDouble(), 4.0);
    }

    void generatedListsAgree() {
        // The seed is fixed, so a failing list comes back on the next run. Adding or reordering
        // draws anywhere in the generators changes all the lists after that point.
        QRandomGenerator random(20261217);
        for (int list = 0; list < 200; ++list) {
            QJsonArray sessions;
            const int count = random.bounded(0, 40);
            for (int i = 0; i < count; ++i)
                sessions.append(randomRecord(random));
            // The body is written from a QJsonObject, so it is well formed and has no duplicate
            // keys. Those cases are covered only by listCases().
            const QByteArray body = toJson(QJsonObject{{"sessions", sessions}});
            const auto read = readSessionList(body);
            const auto expected = readWithQt(body);
            QCOMPARE(describe(read), describe(expected));
            QVERIFY(read == expected);
        }
    }
};

QTEST_GUILESS_MAIN(TestSessionList)
#include "test_session_list.moc"
