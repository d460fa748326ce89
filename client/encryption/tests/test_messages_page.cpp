// Reading the server's page of a session's messages with simdjson gives what reading it with QJsonDocument
// and one QJsonValue per message gives (serverMessageOf), for hand-picked answers and for generated ones; and
// the ciphertext, kept as bytes, decodes as its text does.
#include "encryption/encoding.h"
#include "encryption/json.h"
#include "encryption/server_message.h"
#include "encryption/session_documents.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

using namespace tandry;

namespace {

// The former reading: the answer as a QJsonValue tree, each message read from its QJsonObject.
std::optional<QList<ServerMessage>> readWithQt(const QByteArray& body) {
    // An answer that does not parse becomes a null value here, and toObject() turns a null or a
    // root that is not an object into an empty object. Its "messages" is then undefined, so these
    // failures and a missing list end at the same isArray() check.
    const QJsonValue list = parseJson(body).value_or(QJsonValue()).toObject().value("messages");
    if (!list.isArray())
        return std::nullopt;
    QList<ServerMessage> messages;
    for (const QJsonValue& message : list.toArray())
        messages.append(serverMessageOf(message));
    return messages;
}

// Turns a page into text so that a failed QCOMPARE shows which field differs. Seventeen
// significant digits are enough to tell two different doubles apart, and the ciphertext is shown
// in hex because its bytes may be invalid UTF-8.
QString describe(const std::optional<QList<ServerMessage>>& page) {
    if (!page)
        return "no page";
    QStringList out;
    for (const ServerMessage& m : *page)
        out << QString("{id=%1 seq=%2 local=%3 at=%4 enc=%5 c=%6}")
                   .arg(m.id.value_or("<none>"))
                   .arg(m.seq, 0, 'g', 17)
                   .arg(m.localId.value_or("<none>"))
                   .arg(m.createdAt, 0, 'g', 17)
                   .arg(m.encrypted)
                   .arg(QString::fromUtf8(m.ciphertext.toHex()));
    return out.join(", ");
}

// Draws one of eight kinds of JSON value; bounded(8) gives 0 to 7, so the default branch is the
// eighth kind. Each kind stands where a message expects something else, which tests how a reader
// treats a member of the wrong type.
QJsonValue randomValue(QRandomGenerator& random) {
    switch (random.bounded(8)) {
    case 0:
        return QJsonValue::Null;
    case 1:
        return random.bounded(2) == 1;
    case 2:
        return double(random.bounded(-1000, 1000000));
    case 3:
        // Large values with a fraction need most digits of a double, so a reader that rounds
        // differently in the last place is noticed.
        return random.generateDouble() * 1e15;
    case 4:
        return QString("t-%1").arg(random.bounded(50));
    case 5:
        return QString::fromUtf8("é✓😀-%1").arg(random.bounded(9));
    case 6:
        return QJsonArray{1, "x"};
    default:
        return QJsonObject{{"k", 1}};
    }
}

// Builds a message that is mostly well formed but has gaps and wrong types mixed in. The order of
// the draws matters: adding or moving one shifts the values that follow it, so a fixed seed then
// yields other pages.
QJsonValue randomMessage(QRandomGenerator& random) {
    if (random.bounded(20) == 0)
        return randomValue(random); // not an object at all
    QJsonObject message;
    // Rolls 0 to 6 insert the usual value, 7 and 8 a random one, and 9 leaves the member out,
    // which gives 70, 20 and 10 percent.
    const auto maybe = [&](const char* key, QJsonValue usual) {
        const int roll = random.bounded(10);
        if (roll < 7)
            message.insert(key, usual);
        else if (roll < 9)
            message.insert(key, randomValue(random));
    };
    maybe("id", QString("m-%1").arg(random.bounded(100000)));
    maybe("seq", double(random.bounded(100000)));
    maybe("localId", QString("l-%1").arg(random.bounded(1000)));
    maybe("createdAt", 1700000000000.0 + random.bounded(1000000));
    QJsonObject content;
    // Eight in ten contents are marked encrypted, one in ten has a random "t" and one in ten has
    // none.
    const int kind = random.bounded(10);
    if (kind < 8)
        content.insert("t", "encrypted");
    else if (kind < 9)
        content.insert("t", randomValue(random));
    // The length is 0 to 39, since the upper bound is exclusive, so the base64 text comes with no,
    // one or two padding signs. The bytes start uninitialized and must be filled before they are
    // encoded.
    QByteArray bytes(random.bounded(0, 40), Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    // Seven in ten get proper base64, one a text with spaces, padding, a line break and non-ASCII,
    // one a random value and one no "c" at all.
    const int text = random.bounded(10);
    if (text < 7)
        content.insert("c", encodeBase64(bytes));
    else if (text < 8)
        content.insert("c", QString::fromUtf8(" ab+/=\n é%"));
    else if (text < 9)
        content.insert("c", randomValue(random));
    // The content must be complete before this call, because its value at this point is what gets
    // inserted. With its own 70 percent chance, about 0.7 * 0.8 * 0.7 = 39 percent of the object
    // messages carry an encrypted content with proper base64.
    maybe("content", content);
    if (random.bounded(4) == 0)
        message.insert("extra", randomValue(random));
    return message;
}

// Answers picked to show where two JSON readers part: every shape, duplicate keys, numbers past 64 bits,
// escapes, half surrogate pairs, invalid UTF-8, nesting.
QList<std::pair<const char*, QByteArray>> pageCases() {
    QList<std::pair<const char*, QByteArray>> cases;
    // AQID is base64 for the bytes 1, 2 and 3, so a case that reuses this content has a known
    // ciphertext.
    const QByteArray c = "\"content\":{\"t\":\"encrypted\",\"c\":\"AQID\"}";
    cases.append(
        {"usual", QByteArray(R"({"messages":[{"id":"a","seq":1,"localId":"l","createdAt":5,)" + c + "}]})")});
    cases.append({"empty list", QByteArray(R"({"messages":[]})")});
    cases.append({"no list", QByteArray(R"({"other":[]})")});
    cases.append({"list not an array", QByteArray(R"({"messages":{"id":"a"}})")});
    cases.append({"not an object", QByteArray(R"([{"messages":[]}])")});
    cases.append({"not JSON", QByteArray(R"({"messages":[)")});
    cases.append({"empty", QByteArray()});
    cases.append({"trailing text", QByteArray(R"({"messages":[]} x)")});
    cases.append({"white space around", QByteArray(" \n{\"messages\":[]}\t ")});
    cases.append(
        {"entries of every kind",
         QByteArray(R"({"messages":[null,1,"x",[],{},{"id":7},{"id":"b","seq":"3","localId":9}]})")});
    // The second "messages" list replaces the first, and inside it the number 5 replaces the text
    // AA==. A reader that stops at the first match would return message a instead of z.
    cases.append(
        {"duplicate keys: the last counts",
         QByteArray(R"({"messages":[{"id":"a","id":"b","seq":1,"seq":2,"localId":"l","localId":null,)"
                    R"("content":{"t":"encrypted","c":"AQID"},"content":{"t":"plain","t":"encrypted"}}],)"
                    R"("messages":[{"id":"z","content":{"c":"AA==","c":5,"t":"encrypted"}}]})")});
    // The first number has 30 digits and fits no 64-bit integer; 1e400 lies beyond the largest
    // double, about 1.8e308.
    cases.append(
        {"huge numbers",
         QByteArray(R"({"messages":[{"id":"a","seq":123456789012345678901234567890,"createdAt":1e400,)" + c +
                    "}]})")});
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; the nearest one with an even last
    // bit is 9007199254740992. The other number is -2^63, the smallest signed 64-bit integer.
    cases.append(
        {"large integers",
         QByteArray(R"({"messages":[{"id":"a","seq":9007199254740993,"createdAt":-9223372036854775808,)" + c +
                    "}]})")});
    cases.append({"escapes", QByteArray(R"({"messages":[{"id":"a\u00e9\ud83d\ude00\n\"","localId":"\/x",)"
                                        R"("content":{"t":"encr\u0079pted","c":"AQ\u0049D"}}]})")});
    // The id ends in a lone high half and the localId starts with a lone low half, so both orders
    // of a broken pair are met.
    cases.append({"half a surrogate pair",
                  QByteArray(R"({"messages":[{"id":"a\ud800","localId":"\udc00b",)" + c + "}]})")});
    cases.append({"invalid UTF-8", QByteArray("{\"messages\":[{\"id\":\"a\xff\xfe\"}]}")});
    cases.append(
        {"non-ASCII ciphertext",
         QByteArray(
             "{\"messages\":[{\"id\":\"a\",\"content\":{\"t\":\"encrypted\",\"c\":\"AQ\xc3\xa9ID\"}}]}")});
    // The root object, the list and the message add three levels to the 900 brackets, so this
    // nests 903 deep.
    cases.append({"deeply nested", QByteArray("{\"messages\":[{\"id\":\"a\",\"x\":" + QByteArray(900, '[') +
                                              QByteArray(900, ']') + "}]}")});
    cases.append({"too deep", QByteArray("{\"messages\":[{\"id\":\"a\",\"x\":" + QByteArray(5000, '[') +
                                         QByteArray(5000, ']') + "}]}")});
    // Around the deepest nesting either reader takes.
    for (int depth = 1018; depth <= 1026; ++depth) {
        // The cases hold bare char pointers, so the names built here must outlive the function.
        // The static list keeps their bytes; growing it moves the QByteArray handles but not the
        // text they point to.
        static QList<QByteArray> names;
        names.append("nesting " + QByteArray::number(depth));
        // Three levels enclose the brackets, hence depth - 3: a depth of 1018 takes 1015 bracket
        // pairs.
        cases.append({names.last().constData(),
                      QByteArray("{\"messages\":[{\"id\":\"a\",\"x\":" + QByteArray(depth - 3, '[') +
                                 QByteArray(depth - 3, ']') + "}]}")});
    }
    // Both lie below the smallest positive double, about 4.9e-324, so they cannot be kept as
    // nonzero values.
    cases.append({"number too small for a double",
                  QByteArray(R"({"messages":[{"id":"a","seq":1e-400,"createdAt":-2.5e-330,)" + c + "}]})")});
    // The tiny number sits beside the list, where no message uses it. The readers must still agree
    // on whether the answer as a whole is accepted.
    cases.append(
        {"number too small elsewhere", QByteArray(R"({"messages":[{"id":"a",)" + c + "}],\"x\":1e-999}")});
    cases.append(
        {"negative zero", QByteArray(R"({"messages":[{"id":"a","seq":-0,"createdAt":-0.0,)" + c + "}]})")});
    cases.append({"byte order mark", QByteArray("\xef\xbb\xbf{\"messages\":[{\"id\":\"a\"}]}")});
    // The length is passed because the constructor would otherwise stop at the null byte; the 27
    // bytes count it as one.
    cases.append({"null byte in a string", QByteArray("{\"messages\":[{\"id\":\"a\0b\"}]}", 27)});
    cases.append({"escaped null", QByteArray(R"({"messages":[{"id":"a\u0000b"}]})")});
    // Fifteen bytes of JSON and the null byte make 16.
    cases.append({"null byte after", QByteArray("{\"messages\":[]}\0", 16)});
    cases.append({"control character in a string", QByteArray("{\"messages\":[{\"id\":\"a\tb\x01\"}]}")});
    // 18446744073709551615 is 2^64 - 1, which fits an unsigned but not a signed 64-bit integer;
    // the other number is one below the smallest signed one.
    cases.append(
        {"beyond 64 bits, unsigned and signed",
         QByteArray(
             R"({"messages":[{"id":"a","seq":18446744073709551615,"createdAt":-9223372036854775809}]})")});
    return cases;
}

} // namespace

class TestMessagesPage : public QObject {
    Q_OBJECT
private slots:
    void agreesWithQJsonDocument_data() {
        QTest::addColumn<QByteArray>("body");
        for (const auto& [name, body] : pageCases())
            QTest::newRow(name) << body;
    }
    void agreesWithQJsonDocument() {
        QFETCH(QByteArray, body);
        const auto expected = readWithQt(body);
        const auto read = readMessagesPage(body);
        QCOMPARE(describe(read), describe(expected));
        QVERIFY(read == expected);
    }

    // A few thousand generated messages, a page of 1 to 30 at a time.
    void generatedPagesAgree() {
        // The fixed seed gives the same pages on each run, so a failure can be repeated.
        QRandomGenerator random(20261216);
        for (int page = 0; page < 300; ++page) {
            QJsonArray list;
            const int count = random.bounded(1, 31);
            for (int i = 0; i < count; ++i)
                list.append(randomMessage(random));
            const QByteArray body = toJson(QJsonObject{{"messages", list}});
            const auto read = readMessagesPage(body);
            // The root is an object with a "messages" array, so a page must come back whatever its
            // entries hold; without this check, two missing pages would pass as equal.
            QVERIFY(read.has_value());
            if (read != readWithQt(body))
                QFAIL(qPrintable("differs for " + QString::fromUtf8(body)));
        }
    }

    // Pages share this thread's parser with the other readers: one read in between, or a page of another
    // size, leaves each page read whole.
    void pagesReadInTurnWithOtherDocuments() {
        QRandomGenerator random(32);
        const auto pageOf = [&](int count) {
            QJsonArray list;
            for (int i = 0; i < count; ++i)
                list.append(randomMessage(random));
            return toJson(QJsonObject{{"messages", list}});
        };
        const QByteArray large = pageOf(3000);
        const QByteArray small = pageOf(2);
        // Alternating the sizes puts a two-message page after a 3000-message one and the reverse,
        // so leftovers of a longer answer or a buffer that is too small would show.
        for (const QByteArray& body : {large, small, large, small}) {
            const auto read = readMessagesPage(body);
            QVERIFY(read.has_value());
            QVERIFY(read == readWithQt(body));
            QCOMPARE(readSessionMetadata(R"({"path":"/home/me","host":"studio"})")->value("host").toString(),
                     QString("studio"));
        }
    }

    // The ciphertext is kept as bytes: decoding them gives what decoding the text gives.
    void ciphertextBytesDecodeAsText() {
        QRandomGenerator random(7);
        // No expected bytes are listed: the two decoders are held against each other, so they must
        // also agree on what they reject. The texts cover missing and misplaced padding, white
        // space, the URL alphabet and non-ASCII.
        const QList<QString> fixed{"",      "AQID", "AQI=", "AQ==", "A===", "AQIDBA", " AQ ID\n",
                                   "AQ=ID", "A",    "é",    "AQé=", "%%%",  "AQ-_",   "\tAQ\rI\fD"};
        QList<QString> texts = fixed;
        for (int i = 0; i < 2000; ++i) {
            QByteArray bytes(random.bounded(0, 64), Qt::Uninitialized);
            for (char& byte : bytes)
                byte = char(random.bounded(256));
            QString text = encodeBase64(bytes);
            // About a third of the texts get one character replaced. The literal has eight
            // characters, so bounded(8) does not reach its terminator, and the empty check keeps
            // bounded() from being asked for a range of zero.
            if (random.bounded(3) == 0 && !text.isEmpty())
                text[random.bounded(int(text.size()))] = QChar(u" =\n?é+/A"[random.bounded(8)]);
            // A quarter of the texts lose 0, 1 or 2 characters at the end, which cuts padding or
            // leaves an incomplete group of four.
            if (random.bounded(4) == 0)
                text.chop(random.bounded(3));
            texts.append(text);
        }
        // In UTF-8 an é takes two bytes, so the byte decoder sees a longer input than the text
        // decoder and must still give the same result.
        for (const QString& text : texts)
            QCOMPARE(decodeBase64Bytes(text.toUtf8()), decodeBase64(text));
    }
};

QTEST_GUILESS_MAIN(TestMessagesPage)
#include "test_messages_page.moc"
