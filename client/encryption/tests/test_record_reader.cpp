// The record reader (simdjson, straight into messages) against the QJsonValue path it replaced: the same
// bytes must give the same verdict (readable or not) and the same message, or no message, from both.
#include "encryption/json.h"
#include "encryption/json_text.h"
#include "encryption/normalized_message.h"
#include "support/legacy_normalize.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

using namespace tandry;

namespace {

// The verdict of the QJsonValue path on opened bytes, as the sync engine used it.
RecordReading legacyRead(QByteArrayView bytes) {
    // A failed parse and the JSON text null give the same verdict here: the bytes "null" parse
    // well but still count as unreadable. The readRecordText() calls compared with this function
    // have to reject null too.
    const auto value = parseJsonPlaintext(bytes);
    if (!value || value->isNull())
        return {};
    // Readable is true even when normalising yields no message, so "understood but nothing to
    // show" stays apart from "unreadable". The "m", "l" and 5 must equal the arguments the tests
    // pass to readRecordText(), or the messages could differ for reasons unrelated to parsing.
    return {true, testing::legacyNormalizeRawMessage("m", QString("l"), 5, *value)};
}

// Turns a reading into text that QCOMPARE and the failure report can print. The order of the
// checks matters: the message is dereferenced only after both the unreadable and the empty case
// have returned.
QString describe(const RecordReading& reading) {
    if (!reading.readable)
        return "unreadable";
    if (!reading.message)
        return "no message";
    return QString::fromUtf8(toJson(toJsonObject(*reading.message)));
}

// Random records shaped like the real ones, with every field now and then missing, null, of the wrong kind or
// out of its set, so that both the accepting and the rejecting branches of every rule are taken.
class RecordGenerator {
public:
    // The same seed gives the same series of draws, which makes a failing record number
    // repeatable. Adding or removing a draw anywhere in the generator shifts the draws after it,
    // and so changes the later records.
    explicit RecordGenerator(quint32 seed)
        : random_(seed) {}

    QJsonValue record() {
        // Of ten draws, two give a user record, one an event, one a codex item, one an arbitrary
        // value with no record shape, and five (5 to 9) an output line, which has the largest
        // number of fields and nested parts to cover.
        switch (below(10)) {
        case 0:
        case 1:
            return userRecord();
        case 2:
            return agent("event", event());
        case 3:
            return agent("codex", codex());
        case 4:
            return anything(2);
        default:
            return agent("output", outputLine());
        }
    }

    QByteArray text() {
        QByteArray bytes = toJson(record());
        // Eight of the 40 values alter the bytes, so about one text in five is tampered with.
        // Several edits first look for a fragment and leave the text as it was when the fragment
        // is absent.
        switch (below(40)) { // text-level oddities that a tree cannot hold
        case 0:
            return bytes.insert(0, "\xEF\xBB\xBF"); // byte-order mark
        case 1:
            return "\n\t " + bytes + " \r\n";
        case 2:
            // The bound is size + 1 because below() excludes its upper end: the cut may leave
            // anything from no bytes to the complete text.
            return bytes.left(below(int(bytes.size()) + 1)); // truncated
        case 3: {
            // The three searched characters close a key, separate it and open a string value, so
            // quote + 3 is just inside that value. C3 announces a two-byte character, but 28 is no
            // continuation byte.
            const qsizetype quote = bytes.indexOf("\":\"");
            return quote < 0 ? bytes : bytes.insert(quote + 3, "\xC3\x28"); // invalid UTF-8 inside a text
        }
        case 4: {
            // The extra key goes in front of the first "type" in the text, at whatever depth that
            // is. The genuine key follows in the same object, so the record keeps its meaning only
            // for a reader that lets the last duplicate win.
            const qsizetype type = bytes.indexOf("\"type\":");
            return type < 0 ? bytes
                            : bytes.insert(type, "\"type\":\"bogus\","); // a duplicate key, last counts
        }
        case 5: {
            // The earlier duplicate is also of the wrong kind. A reader that checks the role as
            // soon as it meets it, without waiting for a later one, would reject a record that the
            // other path accepts.
            const qsizetype role = bytes.indexOf("\"role\":");
            return role < 0 ? bytes : bytes.insert(role, "\"role\":7,");
        }
        case 6:
            // Timestamps such as 1700000000 contain this fragment. Replacing it makes them far
            // longer than the 20 digits of the largest unsigned 64-bit integer, while they stay
            // valid JSON numbers.
            return bytes.replace("1700", "170000000000000000000000000000000000000");
        case 7:
            // "m" is the model name that outputLine() gives assistant messages. It is swapped for
            // JSON escapes: a two-byte character, a surrogate pair and a line break. They are put
            // in as text because a tree holds only the decoded characters.
            return bytes.replace("\"m\"", "\"\\u00e9\\ud83d\\ude00\\n\"");
        default:
            return bytes;
        }
    }

private:
    QRandomGenerator random_;

    // Gives 0 to n - 1, so n must be at least 1. Callers that want an inclusive end, or an extra
    // outcome, add one to the bound.
    int below(int n) { return int(random_.bounded(n)); }
    bool chance(int percent) { return below(100) < percent; }

    QString word() {
        static const char* const words[] = {"ls", "Bash", "a",         "",     "Run the tests", "ünï",
                                            "😀",  "x\ny", "TodoWrite", "text", "image",         "default"};
        // The list mixes plain words with an empty text, a line break, non-ASCII letters and an
        // emoji outside the basic plane. "text" and "image" are also block types, so a random word
        // can turn out to be a valid type.
        return QString::fromUtf8(words[below(int(std::size(words)))]);
    }

    QJsonValue anything(int depth) {
        // At depth 0 the draw stops at 4, which leaves only null, booleans, numbers and words.
        // Containers pass depth - 1 to their children, so the recursion ends: anything(2) nests at
        // most two containers.
        switch (below(depth > 0 ? 8 : 5)) {
        case 0:
            return QJsonValue::Null;
        case 1:
            return chance(50);
        case 2:
            // Either a whole number from 0 to 99999 or a fraction from -50 to about 92.7 (999 / 7
            // - 50). Dividing by seven mostly gives values without a short decimal form, which
            // puts the reading and writing of doubles to the test.
            return chance(50) ? QJsonValue(below(100000)) : QJsonValue(below(1000) / 7.0 - 50);
        case 3:
        case 4:
            return word();
        case 5:
        case 6: {
            QJsonObject object;
            // Zero to three insertions, but a repeated key replaces the earlier value, so the
            // object may end up smaller. "description" is favoured because contentItem() also uses
            // it as a key of tool inputs.
            for (int i = below(4); i > 0; --i)
                object.insert(chance(30) ? QStringLiteral("description") : word(), anything(depth - 1));
            return object;
        }
        default: {
            QJsonArray array;
            for (int i = below(4); i > 0; --i)
                array.append(anything(depth - 1));
            return array;
        }
        }
    }

    // `good` most of the time, else something that may break the rule.
    QJsonValue mostly(const QJsonValue& good) { return chance(90) ? good : anything(1); }

    // Two draws decide: whether the key is there at all, then whether its value stays good. At the
    // default 50 percent, a key is missing half the time, holds the given value 45 percent of the
    // time and a random one 5 percent. The random value may still happen to be valid.
    void maybe(QJsonObject& object, const QString& key, const QJsonValue& good, int percent = 50) {
        if (chance(percent))
            object.insert(key, mostly(good));
    }

    QJsonValue oneOf(std::initializer_list<const char*> choices) {
        // One more outcome than there are choices: the pick past the end becomes "other", a value
        // outside the set. With four choices each one, and "other", comes up one time in five.
        // Listing a choice twice doubles its share.
        const int pick = below(int(choices.size()) + 1);
        return pick < int(choices.size()) ? QJsonValue(choices.begin()[pick]) : QJsonValue("other");
    }

    QJsonArray textList() {
        QJsonArray list;
        // Entries are spoiled one at a time, so a list can hold a single wrong element among good
        // ones, and it can also be empty.
        for (int i = below(3); i > 0; --i)
            list.append(mostly(word()));
        return list;
    }

    QJsonObject meta() {
        QJsonObject meta;
        maybe(meta, "sentFrom", word());
        maybe(meta, "permissionMode", oneOf({"default", "acceptEdits", "plan", "yolo"}));
        // Null gets its own draw here. Through mostly() alone it would appear in only about one
        // set value in 80: one in ten is replaced, and one in eight of the replacements is null.
        maybe(meta, "model", chance(20) ? QJsonValue::Null : QJsonValue(word()));
        maybe(meta, "modelMode", word(), 20);
        maybe(meta, "effort", chance(20) ? QJsonValue::Null : oneOf({"low", "high", "max"}), 20);
        maybe(meta, "allowedTools", chance(20) ? QJsonValue::Null : QJsonValue(textList()), 20);
        maybe(meta, "displayText", word(), 20);
        maybe(meta, "extra", anything(1), 20);
        return meta;
    }

    QJsonObject userRecord() {
        // The role is fixed while the content can break at three levels: the type, the text or the
        // whole object. All three are left untouched in about 73 percent of records (0.9 × 0.9 ×
        // 0.9).
        QJsonObject record{
            {"role", "user"},
            {"content", mostly(QJsonObject{{"type", mostly("text")}, {"text", mostly(word())}})}};
        // The list, an entry and a field of an entry can each be replaced separately, so rejecting
        // one bad image and rejecting the whole list are both exercised. The loop may also leave
        // the list empty.
        if (chance(20)) {
            QJsonArray images;
            for (int i = below(3); i > 0; --i)
                images.append(
                    mostly(QJsonObject{{"mimeType", mostly("image/png")}, {"data", mostly("AA==")}}));
            record.insert("images", mostly(images));
        }
        if (chance(20)) {
            QJsonArray files;
            for (int i = below(3); i > 0; --i)
                files.append(mostly(
                    QJsonObject{{"name", mostly(word())}, {"mimeType", "text/plain"}, {"data", "YQ=="}}));
            record.insert("files", mostly(files));
        }
        maybe(record, "meta", meta());
        maybe(record, "extra", anything(1), 10);
        return record;
    }

    // Wraps the data in the envelope shared by the agent records. The data goes in unchanged,
    // since event(), codex() and outputLine() have already had their own chance to spoil it.
    QJsonObject agent(const char* type, const QJsonValue& data) {
        QJsonObject content{{"type", mostly(type)}, {"data", data}};
        // Comparing as QLatin1String compares the characters; a bare == on two const char pointers
        // would compare addresses. Only events get an id at this level; codex items and output
        // lines carry theirs inside the data.
        if (QLatin1String(type) == QLatin1String("event"))
            maybe(content, "id", word(), 90);
        QJsonObject record{{"role", mostly("agent")}, {"content", mostly(content)}};
        maybe(record, "meta", meta(), 30);
        return record;
    }

    QJsonValue event() {
        // The mode, message and end time are drawn independently of the type, so an event can lack
        // the field its type calls for or carry one that belongs to another type.
        QJsonObject event{{"type", oneOf({"switch", "message", "limit-reached", "ready"})}};
        maybe(event, "mode", oneOf({"local", "remote"}));
        maybe(event, "message", word());
        maybe(event, "endsAt", 1700000000);
        return mostly(event);
    }

    QJsonValue codex() {
        QJsonObject item{{"type", oneOf({"reasoning", "message", "tool-call", "tool-call-result"})}};
        // As with events, the fields do not follow the type. The call id, id and name are set at
        // 80 percent each, since a tool call would otherwise rarely be complete: all three are
        // present in about half the items (0.8 × 0.8 × 0.8).
        maybe(item, "message", word());
        maybe(item, "callId", word(), 80);
        maybe(item, "id", word(), 80);
        maybe(item, "name", word(), 80);
        maybe(item, "input", anything(2));
        maybe(item, "output", anything(2));
        return mostly(item);
    }

    QJsonObject usage() {
        QJsonObject usage;
        // Each count is missing three times in ten, so all four are present in only about a
        // quarter of the objects. Partly filled usage is therefore the common case.
        for (const char* key :
             {"input_tokens", "output_tokens", "cache_creation_input_tokens", "cache_read_input_tokens"})
            maybe(usage, key, below(5000), 70);
        maybe(usage, "service_tier", "standard", 30);
        maybe(usage, "other", anything(1), 20);
        return usage;
    }

    QJsonObject permissions() {
        QJsonObject permissions{{"date", mostly(1700000000)}, {"result", oneOf({"approved", "denied"})}};
        maybe(permissions, "mode", word(), 30);
        maybe(permissions, "allowedTools", textList(), 30);
        maybe(permissions, "decision", oneOf({"approved", "approved_for_session", "denied", "abort"}), 30);
        return permissions;
    }

    QJsonValue resultBlocks() {
        // A tool result may be a bare text instead of a list of blocks, so both forms have to be
        // produced.
        if (chance(40))
            return word();
        QJsonArray blocks;
        for (int i = below(3); i > 0; --i) {
            if (chance(60)) {
                // The "extra" key here and "kept" in the image source belong to no drawn rule.
                // They show whether both paths treat unknown keys inside blocks alike, be it by
                // keeping or by dropping them.
                blocks.append(mostly(QJsonObject{{"type", "text"}, {"text", mostly(word())}, {"extra", 1}}));
            } else {
                QJsonObject source{{"type", mostly("base64")}, {"data", "AA=="}, {"kept", 2}};
                maybe(source, "media_type", "image/png");
                blocks.append(mostly(QJsonObject{{"type", mostly("image")}, {"source", mostly(source)}}));
            }
        }
        return mostly(blocks);
    }

    QJsonValue contentItem() {
        QJsonObject item{
            {"type", oneOf({"text", "tool_use", "tool_result", "thinking", "redacted_thinking"})}};
        // Fields of every item type are offered to each item, whatever its type. The reader must
        // therefore go by the type and not by which fields it finds.
        maybe(item, "text", word(), 70);
        maybe(item, "id", word(), 70);
        // word() cannot produce this tool name, so it is mixed in by hand for a tenth of the
        // draws.
        maybe(item, "name", chance(10) ? QString("mcp__tandry__change_title") : word(), 70);
        maybe(item, "input", chance(50) ? anything(2) : QJsonObject{{"description", mostly(word())}}, 70);
        maybe(item, "tool_use_id", word(), 70);
        maybe(item, "content", resultBlocks(), 70);
        maybe(item, "is_error", chance(50), 30);
        maybe(item, "permissions", permissions(), 20);
        maybe(item, "thinking", word(), 20);
        maybe(item, "signature", word(), 10);
        maybe(item, "data", word(), 10);
        return mostly(item);
    }

    QJsonValue outputLine() {
        // Assistant and user are listed twice to weight them: each has two chances in seven, while
        // system, summary and "other" have one. The type does not pass through mostly(), because
        // the shape of the message below depends on it.
        const QJsonValue type = oneOf({"assistant", "user", "assistant", "user", "system", "summary"});
        QJsonObject line{{"type", type}};
        // Null in 20 percent of the draws, true in 12 percent and false in 68 percent. With the
        // chance in maybe() on top, a flag that is present and true stays rare.
        const auto flag = [&] {
            return chance(20) ? QJsonValue::Null : QJsonValue(chance(15));
        };
        maybe(line, "isSidechain", flag(), 40);
        maybe(line, "isCompactSummary", flag(), 15);
        maybe(line, "isMeta", flag(), 15);
        maybe(line, "uuid", chance(5) ? QJsonValue::Null : QJsonValue(word()), 95);
        maybe(line, "parentUuid", chance(30) ? QJsonValue::Null : QJsonValue(word()), 60);
        maybe(line, "parent_tool_use_id", chance(50) ? QJsonValue::Null : QJsonValue(word()), 20);
        maybe(line, "summary", word(), 20);
        QJsonArray items;
        for (int i = below(4); i > 0; --i)
            items.append(contentItem());
        if (type == QLatin1String("assistant")) {
            QJsonObject message{
                {"role", mostly("assistant")}, {"model", mostly("m")}, {"content", mostly(items)}};
            maybe(message, "usage", usage(), 40);
            line.insert("message", mostly(message));
        } else {
            // System, summary and unknown lines get the user-shaped message too, so a line type
            // can come with a message that does not suit it. The content is a plain text about
            // three times in ten and a list of items otherwise.
            line.insert("message", mostly(QJsonObject{{"role", mostly("user")},
                                                      {"content", chance(30) ? QJsonValue(word()) : items}}));
            maybe(line, "toolUseResult", anything(2), 40);
        }
        return mostly(line);
    }
};

} // namespace

// One test looks for disagreement in bulk, one pins down chosen edge cases and the last covers the
// accepted difference. Qt Test finds the private slots by name and feeds the rows of
// agreesOnOddTexts_data() to agreesOnOddTexts().
class TestRecordReader : public QObject {
    Q_OBJECT
private slots:
    void agreesWithTheQJsonValuePathOnGeneratedRecords() {
        RecordGenerator generator(20240601);
        int messages = 0;
        for (int i = 0; i < 5000; ++i) {
            const QByteArray text = generator.text();
            const RecordReading read = readRecordText("m", QString("l"), 5, text);
            const RecordReading legacy = legacyRead(text);
            // The messages are compared as objects, not through describe(), so a difference that
            // the JSON form does not show would count as well.
            const bool same = read.readable == legacy.readable && read.message == legacy.message;
            QVERIFY2(same, qPrintable(QString("record %1: %2\n  reader: %3\n  legacy: %4")
                                          .arg(i)
                                          .arg(QString::fromUtf8(text), describe(read), describe(legacy))));
            messages += read.message ? 1 : 0;
        }
        // Agreement alone proves little if both paths reject nearly everything. This floor, 12
        // percent of the 5000 records, fails the test when a change to the generator makes valid
        // messages too rare.
        QVERIFY2(messages > 600,
                 qPrintable(QString("only %1 messages: the generator should give plenty of valid records too")
                                .arg(messages)));
    }

    // Texts that a JSON parser may take differently from another: both paths must agree on each.
    void agreesOnOddTexts_data() {
        // The column name and type must match the QFETCH in agreesOnOddTexts().
        QTest::addColumn<QByteArray>("text");
        const QByteArray user = R"({"role":"user","content":{"type":"text","text":"hi"}})";
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("white space only") << QByteArray(" \n");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("a number") << QByteArray("12");
        QTest::newRow("a record") << user;
        // U+00A0 in front and U+2028 behind. Neither is among the four white-space characters of
        // JSON, though a trimming step made for Unicode text may remove both.
        QTest::newRow("no-break spaces around") << "\xC2\xA0" + user + "\xE2\x80\xA8";
        // Two complete objects back to back: a parser that stops after the first value would
        // accept this text.
        QTest::newRow("two values") << user + user;
        QTest::newRow("trailing comma") << QByteArray(R"({"role":"user",})");
        QTest::newRow("surrogate pair escape")
            << QByteArray(R"({"role":"user","content":{"type":"text","text":"\ud83d\ude00"}})");
        // An ordinary literal is needed here: in a raw string \xFF would stay four characters and
        // never become the invalid byte.
        QTest::newRow("invalid UTF-8 in a text")
            << QByteArray("{\"role\":\"user\",\"content\":{\"type\":\"text\",\"text\":\"a\xFF\"}}");
        // 1e400 is valid JSON grammar but beyond the largest double, about 1.8e308. The integer in
        // the next row has 30 digits and does fit a double, though not 64 bits.
        QTest::newRow("huge exponent") << QByteArray(
            R"({"role":"agent","content":{"type":"event","id":"e","data":{"type":"limit-reached","endsAt":1e400}}})");
        QTest::newRow("huge integer") << QByteArray(
            R"({"role":"agent","content":{"type":"event","id":"e","data":{"type":"limit-reached","endsAt":123456789012345678901234567890}}})");
        // Past 64 bits but below 1e21: a general reader writes these back in full digits.
        const QByteArray limit =
            R"({"role":"agent","content":{"type":"event","id":"e","data":{"type":"limit-reached","endsAt":%1}}})";
        // These sit at the edges of the 64-bit types. 18446744073709551615 is the largest unsigned
        // value and ...616 the first past it; -9223372036854775808 is the smallest signed value
        // and ...809 the first below it.
        for (const char* endsAt : {"18446744073709551616", "1212345678901234567890", "-9223372036854775809",
                                   "-18446744073709551616", "18446744073709551615", "-9223372036854775808"})
            QTest::addRow("integer %s", endsAt) << QByteArray(limit).replace("%1", endsAt);
        // The text under "a" looks like wide numbers and holds an escaped quote, put in by the
        // replace() of the apostrophe. Code that searches for wide integers must skip that string
        // to its real end, yet still find the one in the array under "b".
        QTest::newRow("wide integer inside a tool input")
            << QByteArray(
                   R"({"role":"agent","content":{"type":"codex","data":{"type":"tool-call","callId":"c",)"
                   R"("name":"n","id":"i","input":{"a":"1e400 ' 18446744073709551616",)"
                   R"("b":[18446744073709551616,-1.5e-7]}}}})")
                   .replace('\'', "\\\"");
        QTest::newRow("duplicate role, last counts")
            << QByteArray(R"({"role":"agent","role":"user","content":{"type":"text","text":"hi"}})");
        QTest::newRow("deeply nested input")
            << QByteArray(
                   R"({"role":"agent","content":{"type":"codex","data":{"type":"tool-call","callId":"c","name":"n","id":"i","input":)") +
                   QByteArray(2000, '[') + QByteArray(2000, ']') + "}}}";
        // A general reader refuses a number that rounds to zero, and takes a subnormal one.
        QTest::newRow("number that rounds to zero")
            << QByteArray(R"({"role":"user","content":{"type":"text","text":"hi"},"x":1e-400})");
        // The number comes after a complete role and content, inside an array. It can change the
        // verdict only if a reader checks values the message does not need.
        QTest::newRow("negative number that rounds to zero")
            << QByteArray(R"({"role":"user","content":{"type":"text","text":"hi"},"x":[-2.5e-330]})");
        QTest::newRow("subnormal number")
            << QByteArray(R"({"role":"user","content":{"type":"text","text":"hi"},"x":1e-320})");
        // The raw literal leaves the escape for the JSON parser, which makes a real NUL of it.
        // Handling the text as a C string would cut it to "a".
        QTest::newRow("NUL escape") << QByteArray(
            R"({"role":"user","content":{"type":"text","text":"a\u0000b"}})");
        // Usage keeps the keys it does not know; their names are written back as JSON text.
        const QByteArray assistant =
            R"({"role":"agent","content":{"type":"output","data":{"type":"assistant","uuid":"u","message":{)"
            R"("role":"assistant","model":"m","content":[{"type":"text","text":"t"}],"usage":%1}}}})";
        const auto withUsage = [&](const char* usage) {
            return QByteArray(assistant).replace("%1", usage);
        };
        // After the C++ escapes, the key in the JSON text is a\"b, so its decoded name contains a
        // quote. Writing the name back without escaping it would produce broken JSON.
        QTest::newRow("usage key with a quote") << withUsage("{\"a\\\"b\":1,\"input_tokens\":2}");
        QTest::newRow("usage key with a backslash and a line break") << withUsage("{\"a\\\\b\\nc\":[1]}");
        QTest::newRow("usage key repeated") << withUsage("{\"x\":1,\"x\":{\"y\":2}}");
        // Around the deepest nesting a reader takes: 1024 levels of the bytes as they are, one fewer of a
        // text that had to be repaired first (here: white space outside JSON's). simdjson counts an empty
        // innermost array as no level, a filled one as one.
        const QByteArray call =
            R"({"role":"agent","content":{"type":"codex","data":{"type":"tool-call","callId":"c","name":"n",)"
            R"("id":"i","input":)";
        const std::pair<const char*, QByteArray> befores[] = {{"as they are", {}},
                                                              {"after a byte order mark", "\xEF\xBB\xBF"},
                                                              {"after a no-break space", "\xC2\xA0"}};
        const std::pair<const char*, QByteArray> inners[] = {{"empty", {}}, {"holding a number", "1"}};
        // The range straddles the limit of 1024 from both sides. By the count described above,
        // 1025 levels with an empty innermost array come to 1024, while the same text with a
        // number inside comes to 1025.
        for (int levels = 1022; levels <= 1025; ++levels) {
            for (const auto& [beforeName, before] : befores) {
                for (const auto& [innerName, inner] : inners) {
                    const int arrays = levels - 3; // the record, its content and the data are the other three
                    QTest::addRow("%d levels, %s, innermost %s", levels, beforeName, innerName)
                        << before + call + QByteArray(arrays, '[') + inner + QByteArray(arrays, ']') + "}}}";
                }
            }
        }
    }
    void agreesOnOddTexts() {
        QFETCH(QByteArray, text);
        const RecordReading read = readRecordText("m", QString("l"), 5, text);
        const RecordReading legacy = legacyRead(text);
        // Comparing descriptions first makes a failure print both results in readable form. The
        // check after it compares the messages themselves, for differences that the description
        // leaves out.
        QCOMPARE(describe(read), describe(legacy));
        QVERIFY(read.message == legacy.message);
    }

    // Half a surrogate pair cannot be held by UTF-8 text: it reads as U+FFFD (a QString could keep it, but
    // nothing can show it). The one place where the reader differs from the QJsonValue path.
    void readsHalfASurrogatePairAsReplacementCharacter() {
        const auto read =
            readRecordText("m", std::nullopt, 5,
                           R"({"role":"user","content":{"type":"text","text":"a\ud800b\\ud800\udc00"}})");
        // Must come before the comparison: QVERIFY leaves the test on failure, so the next
        // statement never dereferences a missing message or user part.
        QVERIFY(read.readable && read.message && read.message->user());
        // The literal is split before "b" because b is a hexadecimal digit: written in one piece,
        // \xBD would swallow it and no longer be a single byte.
        QCOMPARE(read.message->user()->text, QString::fromUtf8("a\xEF\xBF\xBD"
                                                               "b\\ud800\xEF\xBF\xBD"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include has to follow
// the class, as Q_OBJECT is used in a source file and not in a header.
QTEST_GUILESS_MAIN(TestRecordReader)
#include "test_record_reader.moc"
