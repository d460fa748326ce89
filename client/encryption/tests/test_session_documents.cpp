// Session metadata and agent state read with simdjson give what the former reading gives: the opened text
// parsed into a QJsonValue tree (parseJsonPlaintext) and checked by MetadataSchema() or AgentStateSchema().
// A table of hand-picked texts with the result each must give, and a few thousand generated ones.
#include "encryption/json.h"
#include "encryption/json_text.h"
#include "encryption/record_schemas.h"
#include "encryption/session_documents.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace tandry;

namespace {

// Picks the reader and the schema together. The data tables carry it as an int, and the tests turn
// it back with Document(document).
enum class Document { Metadata, AgentState };

// The former reading, kept here to compare against.
std::optional<QJsonObject> readWithSchema(Document document, const QByteArray& text) {
    // Text that cannot be parsed and text that the schema refuses both end as nullopt, so a
    // comparison tells whether a document was taken but not why it was refused.
    const std::optional<QJsonValue> value = parseJsonPlaintext(text);
    if (!value)
        return std::nullopt;
    const auto& schema = document == Document::Metadata ? MetadataSchema() : AgentStateSchema();
    const std::optional<QJsonValue> checked = schema.safeParse(*value).value;
    return checked ? std::optional(checked->toObject()) : std::nullopt;
}

// The reading under test, with the same signature as readWithSchema() so that the tests can call
// both on the same bytes.
std::optional<QJsonObject> read(Document document, const QByteArray& text) {
    return document == Document::Metadata ? readSessionMetadata(text) : readAgentState(text);
}

// Gives a refused document a text of its own, so that it cannot be mistaken for an accepted empty
// object, which prints as {}.
QString describe(const std::optional<QJsonObject>& document) {
    return document ? QString::fromUtf8(toJson(*document)) : QStringLiteral("<none>");
}

// The result is compared as a QJsonObject, so the order of keys and the spelling of numbers in the
// expected text do not matter: 1500 matches an input of 1.5e3.
std::optional<QJsonObject> expectedOf(const QByteArray& json) {
    if (json.isEmpty())
        return std::nullopt;
    // The parse result is used without a check for failure, so an expected text in the table must
    // be well-formed JSON with an object at its root.
    return parseJson(json).value().toObject();
}

struct Case {
    const char* name;
    Document document;
    QByteArray text;
    QByteArray expected; // the cleaned document as JSON, empty for none
};

// Builds empty arrays inside each other: nested(2) is [[]]. The depth counts the arrays only, so
// the objects around them in a case add to the total.
QByteArray nested(int depth) {
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// The cases pin down rules that are easy to lose in a streaming reader. With repeated keys the
// last one decides, whether it mends a bad first value or spoils a good one. A dropped key must
// still hold readable JSON: 2.5e-330 or 1030 nested arrays under an unnamed key refuse the whole
// document, while 1000 arrays pass. A number that rounds to zero, such as 1e-400, is refused, but
// the subnormal 1e-320 is kept.
QList<Case> cases() {
    const Document M = Document::Metadata;
    const Document A = Document::AgentState;
    // The two required members without braces, so that a case can append further members after a
    // comma and close the object itself.
    const QByteArray ph = R"("path":"/p","host":"h")";
    // Absent and null are different things in these rows: version is optional and refuses null,
    // whereas flavor, gitBranch and gitRemote accept null and keep it in the result.
    return {
        {"metadata: the two required fields", M, "{" + ph + "}", "{" + ph + "}"},
        {"metadata: every field", M,
         R"({"path":"/p","host":"h","version":"1.4","name":"n","os":"linux","summary":{"text":"s","updatedAt":5},)"
         R"("machineId":"m","claudeSessionId":"c","tools":["Bash"],"slashCommands":[],"homeDir":"/home",)"
         R"("sunvelHomeDir":"/s","hostPid":42,"flavor":"codex","gitBranch":"main","gitRemote":"origin"})",
         R"({"path":"/p","host":"h","version":"1.4","name":"n","os":"linux","summary":{"text":"s","updatedAt":5},)"
         R"("machineId":"m","claudeSessionId":"c","tools":["Bash"],"slashCommands":[],"homeDir":"/home",)"
         R"("sunvelHomeDir":"/s","hostPid":42,"flavor":"codex","gitBranch":"main","gitRemote":"origin"})"},
        {"metadata: unnamed keys dropped, summary closed too", M,
         "{" + ph + R"(,"extra":{"a":1},"summary":{"text":"s","updatedAt":1.5,"more":true}})",
         "{" + ph + R"(,"summary":{"text":"s","updatedAt":1.5}})"},
        {"metadata: no host", M, R"({"path":"/p"})", ""},
        {"metadata: path not text", M, R"({"path":7,"host":"h"})", ""},
        {"metadata: optional text null", M, "{" + ph + R"(,"version":null})", ""},
        {"metadata: nullable text null", M, "{" + ph + R"(,"flavor":null,"gitRemote":null})",
         "{" + ph + R"(,"flavor":null,"gitRemote":null})"},
        {"metadata: nullable text of the wrong type", M, "{" + ph + R"(,"gitBranch":3})", ""},
        {"metadata: a tool that is not text", M, "{" + ph + R"(,"tools":["Bash",1]})", ""},
        {"metadata: tools not a list", M, "{" + ph + R"(,"tools":"Bash"})", ""},
        {"metadata: summary without its time", M, "{" + ph + R"(,"summary":{"text":"s"}})", ""},
        {"metadata: summary null", M, "{" + ph + R"(,"summary":null})", ""},
        {"metadata: process id as text", M, "{" + ph + R"(,"hostPid":"42"})", ""},
        {"metadata: duplicate keys, the last counts", M, R"({"path":1,"host":"h","path":"/p"})",
         "{" + ph + "}"},
        {"metadata: duplicate keys, a bad last one fails", M, R"({"path":"/p","host":"h","path":null})", ""},
        {"metadata: escaped key", M, R"({"pa\u0074h":"/p","host":"h"})", "{" + ph + "}"},
        {"metadata: white space around", M, " \n\t{" + ph + "}\r\n ", "{" + ph + "}"},
        {"metadata: byte order mark and no-break space", M, "\xef\xbb\xbf{" + ph + "}\xc2\xa0",
         "{" + ph + "}"},
        {"metadata: invalid UTF-8 becomes U+FFFD", M,
         "{" + ph +
             ",\"name\":\"a\xff"
             "b\"}",
         "{" + ph +
             ",\"name\":\"a\xef\xbf\xbd"
             "b\"}"},
        {"metadata: half a surrogate pair", M, "{" + ph + R"(,"name":"a\ud800"})",
         "{" + ph + R"(,"name":"a\ud800"})"},
        {"metadata: integer past 64 bits", M, "{" + ph + R"(,"hostPid":123456789012345678901234567890})",
         "{" + ph + R"(,"hostPid":1.2345678901234568e+29})"},
        {"metadata: integers near 64 bits", M, "{" + ph + R"(,"hostPid":18446744073709551615})",
         "{" + ph + R"(,"hostPid":1.8446744073709552e+19})"},
        {"metadata: number too small for a double", M, "{" + ph + R"(,"hostPid":1e-400})", ""},
        {"metadata: too small, in a dropped key", M, "{" + ph + R"(,"x":[2.5e-330]})", ""},
        {"metadata: number too large", M, "{" + ph + R"(,"hostPid":1e400})", ""},
        {"metadata: negative zero", M, "{" + ph + R"(,"hostPid":-0})", "{" + ph + R"(,"hostPid":0})"},
        {"metadata: nested in a dropped key", M, "{" + ph + ",\"x\":" + nested(1000) + "}", "{" + ph + "}"},
        {"metadata: nested too deep", M, "{" + ph + ",\"x\":" + nested(1030) + "}", ""},
        {"metadata: truncated", M, "{" + ph + ",\"name\":\"n", ""},
        {"metadata: two documents", M, "{" + ph + "}{}", ""},
        {"metadata: empty text", M, "", ""},
        {"metadata: only white space", M, "  \n", ""},
        {"metadata: a list", M, "[{" + ph + "}]", ""},
        {"metadata: text", M, "\"/p\"", ""},
        {"metadata: null", M, "null", ""},
        {"metadata: null byte after", M, QByteArray("{" + ph + "}") + QByteArray(1, '\0'), ""},

        {"agent state: empty", A, "{}", "{}"},
        {"agent state: every field", A,
         R"({"controlledByUser":true,"requests":{"t1":{"tool":"Bash","arguments":{"command":"ls"},"createdAt":1}},)"
         R"("completedRequests":{"t2":{"tool":"Edit","arguments":[1,"x",null],"createdAt":null,"completedAt":3,)"
         R"("status":"denied","reason":"no","mode":"plan","allowedTools":["Edit"],"decision":"abort"}}})",
         R"({"controlledByUser":true,"requests":{"t1":{"tool":"Bash","arguments":{"command":"ls"},"createdAt":1}},)"
         R"("completedRequests":{"t2":{"tool":"Edit","arguments":[1,"x",null],"createdAt":null,"completedAt":3,)"
         R"("status":"denied","reason":"no","mode":"plan","allowedTools":["Edit"],"decision":"abort"}}})"},
        {"agent state: nulls kept", A,
         R"({"controlledByUser":null,"requests":null,"completedRequests":null})",
         R"({"controlledByUser":null,"requests":null,"completedRequests":null})"},
        {"agent state: no arguments stays without", A, R"({"requests":{"t":{"tool":"Bash"}}})",
         R"({"requests":{"t":{"tool":"Bash"}}})"},
        {"agent state: arguments null and completed fields dropped from a pending one", A,
         R"({"requests":{"t":{"tool":"Bash","arguments":null,"status":"bad","x":1}}})",
         R"({"requests":{"t":{"tool":"Bash","arguments":null}}})"},
        {"agent state: controlled by user as text", A, R"({"controlledByUser":"yes"})", ""},
        {"agent state: a request that is not an object", A, R"({"requests":{"t":"Bash"}})", ""},
        {"agent state: a request without its tool", A, R"({"requests":{"t":{"arguments":{}}}})", ""},
        {"agent state: requests as a list", A, R"({"requests":[{"tool":"Bash"}]})", ""},
        {"agent state: an unknown status", A,
         R"({"completedRequests":{"t":{"tool":"Edit","status":"expired"}}})", ""},
        {"agent state: a completed request without status", A,
         R"({"completedRequests":{"t":{"tool":"Edit"}}})", ""},
        {"agent state: an unknown decision", A,
         R"({"completedRequests":{"t":{"tool":"E","status":"approved","decision":"maybe"}}})", ""},
        {"agent state: allowed tools null", A,
         R"({"completedRequests":{"t":{"tool":"E","status":"approved","allowedTools":null}}})",
         R"({"completedRequests":{"t":{"tool":"E","status":"approved","allowedTools":null}}})"},
        {"agent state: created at as text", A, R"({"requests":{"t":{"tool":"B","createdAt":"1"}}})", ""},
        {"agent state: a repeated id, the bad first one replaced", A,
         R"({"requests":{"t":5,"u":{"tool":"U"},"t":{"tool":"B"}}})",
         R"({"requests":{"t":{"tool":"B"},"u":{"tool":"U"}}})"},
        {"agent state: a repeated id, the bad last one fails", A, R"({"requests":{"t":{"tool":"B"},"t":5}})",
         ""},
        {"agent state: repeated maps, the last counts", A,
         R"({"requests":{"a":{"tool":"A"}},"requests":{"b":{"tool":"B"}}})",
         R"({"requests":{"b":{"tool":"B"}}})"},
        {"agent state: duplicate keys in arguments", A,
         R"({"requests":{"t":{"tool":"B","arguments":{"k":1,"k":{"x":[true]}}}}})",
         R"({"requests":{"t":{"tool":"B","arguments":{"k":{"x":[true]}}}}})"},
        {"agent state: numbers in arguments", A,
         R"({"requests":{"t":{"tool":"B","arguments":[9007199254740993,-9223372036854775808,9223372036854775808,)"
         R"(1.5e3,-0.0,1E-300]}}})",
         R"({"requests":{"t":{"tool":"B","arguments":[9007199254740993,-9223372036854775808,9223372036854775808,)"
         R"(1500,-0.0,1E-300]}}})"},
        {"agent state: subnormal in arguments", A, R"({"requests":{"t":{"tool":"B","arguments":[1e-320]}}})",
         R"({"requests":{"t":{"tool":"B","arguments":[1e-320]}}})"},
        {"agent state: rounds to zero in arguments", A,
         R"({"requests":{"t":{"tool":"B","arguments":[1e-400]}}})", ""},
        {"agent state: ids of every kind", A,
         R"({"requests":{"":{"tool":"E"},"\u00e9\ud83d\ude00":{"tool":"U"},"a\"b":{"tool":"Q"}}})",
         R"({"requests":{"":{"tool":"E"},"\u00e9\ud83d\ude00":{"tool":"U"},"a\"b":{"tool":"Q"}}})"},
        {"agent state: half a surrogate pair in an id", A, R"({"requests":{"\udc00":{"tool":"E"}}})",
         R"({"requests":{"\udc00":{"tool":"E"}}})"},
        {"agent state: deeply nested arguments", A,
         R"({"requests":{"t":{"tool":"B","arguments":)" + nested(1000) + "}}}",
         R"({"requests":{"t":{"tool":"B","arguments":)" + nested(1000) + "}}}"},
        {"agent state: arguments nested too deep", A,
         R"({"requests":{"t":{"tool":"B","arguments":)" + nested(1030) + "}}}", ""},
        {"agent state: truncated", A, R"({"requests":{"t":{"tool":"B")", ""},
        {"agent state: invalid UTF-8 in arguments", A,
         "{\"requests\":{\"t\":{\"tool\":\"B\",\"arguments\":\"\xc3\x28\"}}}",
         "{\"requests\":{\"t\":{\"tool\":\"B\",\"arguments\":\"\xef\xbf\xbd(\"}}}"},
        {"agent state: a list", A, "[]", ""},
    };
}

// ---- generated documents ----

// Writes JSON text by hand, so that the texts hold what a QJsonObject cannot: repeated keys, spellings of
// numbers, escapes, white space.
class Generator {
public:
    // The seed fixes the series of random numbers, so a failing document turns up again in the
    // next run.
    explicit Generator(quint32 seed)
        : random_(seed) {}

    // Starts from the members the metadata schema knows and leaves it to field() to spoil some of
    // them. The third argument of field() is called only when a proper value is wanted, so unused
    // values cost no random draws.
    QByteArray metadata() {
        Members m;
        field(
            m, "path", [&] { return text(); }, Required);
        field(
            m, "host", [&] { return text(); }, Required);
        for (const char* key :
             {"version", "name", "os", "machineId", "claudeSessionId", "homeDir", "sunvelHomeDir"})
            field(
                m, key, [&] { return text(); }, Optional);
        // The summary is an object with required members of its own, so one bad member inside it
        // makes the whole document invalid although the summary may be left out.
        field(
            m, "summary",
            [&] {
                Members s;
                field(
                    s, "text", [&] { return text(); }, Required);
                field(
                    s, "updatedAt", [&] { return number(); }, Required);
                // Unknown keys go into the inner object as well, because the summary is closed too
                // and has to drop them at its own level.
                extras(s);
                return object(s);
            },
            Optional);
        for (const char* key : {"tools", "slashCommands"})
            field(
                m, key, [&] { return textList(); }, Optional);
        field(
            m, "hostPid", [&] { return number(); }, Optional);
        // For these three a null is a valid value, so field() also writes null on purpose, which
        // it does not do for the optional ones above.
        for (const char* key : {"flavor", "gitBranch", "gitRemote"})
            field(
                m, key, [&] { return text(); }, Nullish);
        // Added after the known members, but object() may still shuffle them in between.
        extras(m);
        return document(m);
    }

    // Each of the three members may be absent or null, so an empty object is a valid agent state.
    // Most refusals therefore have to come from within the request maps or from document().
    QByteArray agentState() {
        Members m;
        field(
            m, "controlledByUser", [&] { return QByteArray(chance(2) ? "true" : "false"); }, Nullish);
        // The flag tells request() whether to write the fields of a completed request; the map
        // around the requests is built in the same way for both.
        field(
            m, "requests", [&] { return requests(false); }, Nullish);
        field(
            m, "completedRequests", [&] { return requests(true); }, Nullish);
        extras(m);
        return document(m);
    }

private:
    // Required fields are rarely left out, Optional ones often, and Nullish ones may be null as
    // well. It only steers the odds in field(); whether the document is valid is decided by the
    // readers.
    enum Presence { Required, Optional, Nullish };
    using Members = QList<std::pair<QByteArray, QByteArray>>;

    // Shared by all the methods, and each draw moves it on. One more draw anywhere changes every
    // document generated after it, and with that the share of valid ones that the test checks.
    QRandomGenerator random_;

    // True about once in oneIn calls: bounded(8) gives 0 to 7 and only the 0 counts. oneIn must be
    // positive.
    bool chance(int oneIn) { return random_.bounded(oneIn) == 0; }

    // Usually the right kind of value; sometimes absent, null, of another kind, or given twice.
    template <typename Make> void field(Members& m, const QByteArray& key, Make make, Presence presence) {
        // Out of 100: a required field is absent for the roll 0 only, the others for 0 to 29.
        const int absentBelow = presence == Required ? 1 : 30;
        const int roll = random_.bounded(100);
        if (roll < absentBelow)
            return;
        // For a Nullish field absentBelow is 30, so the rolls 30, 31 and 32 write null and the
        // rest go on to a value.
        if (presence == Nullish && roll < absentBelow + 3) {
            m.append({key, "null"});
            return;
        }
        if (chance(8))
            m.append({key, anyValue(2)}); // a value the last member will replace
        // One time in 30 the value is of a random kind, which may happen to be the right one, so
        // this does not always make the document invalid.
        m.append({key, chance(30) ? anyValue(2) : make()});
        if (chance(40))
            m.append({key, anyValue(1)}); // replaces the good one
    }

    // Adds keys the schemas do not name. The loop goes on with a chance of one in three, so two
    // documents in three get none and long runs are rare.
    void extras(Members& m) {
        // The key is either a bare word or a piece of JSON text with its quotes; object() tells
        // them apart by the leading quote. Both come from small sets, so an extra key may repeat.
        while (chance(3))
            m.append({chance(2) ? QByteArray("extra") : text(), anyValue(3)});
    }

    // Writes the map from request id to request. An id is free text, so it is generated as JSON
    // text and not as the name of a field.
    QByteArray requests(bool completed) {
        Members map;
        // The upper bound is excluded, so a map holds 0 to 5 entries.
        const int count = random_.bounded(0, 6);
        for (int i = 0; i < count; ++i) {
            // Only call_0 to call_3 exist, so a map with five such ids must repeat at least one,
            // and the readers have to agree on which entry stays.
            const QByteArray id =
                chance(5) ? text() : "\"call_" + QByteArray::number(random_.bounded(4)) + "\"";
            map.append({id, chance(30) ? anyValue(2) : request(completed)});
        }
        // The ids carry their quotes already, so object() must write them as they are.
        return object(map, /*keysWritten=*/true);
    }

    QByteArray request(bool completed) {
        Members r;
        field(
            r, "tool", [&] { return text(); }, Required);
        // The arguments have no fixed form and are kept in the result, so deep random values are
        // put here and every difference in number, escape or nesting would show.
        field(
            r, "arguments", [&] { return anyValue(4); }, Optional);
        field(
            r, "createdAt", [&] { return number(); }, Nullish);
        // One pending request in ten gets these fields too. There they count as unknown keys, so
        // even a bad status must be dropped without refusing the document.
        if (completed || chance(10)) {
            field(
                r, "completedAt", [&] { return number(); }, Nullish);
            // "expired" is a status the schema does not accept, so about one in four of the values
            // chosen here spoils a completed request.
            field(
                r, "status",
                [&] {
                    return oneOf({"canceled", "denied", "approved", "expired"});
                },
                Required);
            field(
                r, "reason", [&] { return text(); }, Nullish);
            field(
                r, "mode", [&] { return text(); }, Nullish);
            field(
                r, "allowedTools", [&] { return textList(); }, Nullish);
            // "maybe" plays the same part as "expired" above. The field may also be absent or
            // null, so it refuses fewer documents than the status does.
            field(
                r, "decision",
                [&] {
                    return oneOf({"approved", "approved_for_session", "denied", "abort", "maybe"});
                },
                Nullish);
        }
        extras(r);
        return object(r);
    }

    // Needs at least one choice, and puts quotes around it without escaping, so the choices must
    // not contain quotes or backslashes.
    QByteArray oneOf(std::initializer_list<const char*> choices) {
        const auto* at = choices.begin() + random_.bounded(int(choices.size()));
        return "\"" + QByteArray(*at) + "\"";
    }

    // Returns JSON text with its quotes, not the string itself, so it can serve as a value and as
    // a key. The list mixes raw UTF-8, escapes, a surrogate pair and an escaped null character,
    // since the readers must decode them all alike.
    QByteArray text() {
        static const QList<QByteArray> texts{"\"\"",
                                             "\"/home/ann/src\"",
                                             "\"Bash\"",
                                             "\"\\u00e9t\\u00e9\"",
                                             "\"\xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80\"",
                                             "\"tab\\there \\\"quoted\\\" \\\\ \\/\"",
                                             "\"\\ud83d\\ude00\"",
                                             "\"main\"",
                                             "\"x\\u0000y\""};
        return texts[random_.bounded(int(texts.size()))];
    }

    // Returns the spelling of a number, which a QJsonValue would lose. 9007199254740993 is 2^53 +
    // 1 and cannot be held exactly in a double, -9223372036854775808 is the smallest signed 64-bit
    // integer, and 18446744073709551615 fits only an unsigned one.
    QByteArray number() {
        static const QList<QByteArray> numbers{"0",
                                               "-0",
                                               "1",
                                               "42",
                                               "1700000000000",
                                               "1.5",
                                               "-2.25e3",
                                               "1E2",
                                               "9007199254740993",
                                               "-9223372036854775808",
                                               "18446744073709551615",
                                               "0.1",
                                               "1e-300",
                                               "123456.789e-2"};
        return numbers[random_.bounded(int(numbers.size()))];
    }

    QByteArray textList() {
        QByteArray out = "[";
        const int count = random_.bounded(0, 5);
        // About one item in 25 may be something other than text, which makes the whole list
        // invalid and not just that item.
        for (int i = 0; i < count; ++i)
            out += (i ? "," : "") + (chance(25) ? anyValue(1) : text());
        return out + "]";
    }

    // Each level of array or object passes on depth - 1, so depth is the largest number of
    // containers inside each other and the recursion ends.
    QByteArray anyValue(int depth) {
        // At depth 0 only the numbers 0 to 4 are drawn, which are the plain values; 5 to 7 lead to
        // arrays and objects.
        switch (random_.bounded(depth > 0 ? 8 : 5)) {
        case 0:
            return "null";
        case 1:
            return chance(2) ? "true" : "false";
        case 2:
            return number();
        case 3:
        case 4:
            return text();
        case 5: {
            QByteArray out = "[";
            const int count = random_.bounded(0, 4);
            for (int i = 0; i < count; ++i)
                out += (i ? "," : "") + anyValue(depth - 1);
            return out + "]";
        }
        default: {
            Members m;
            const int count = random_.bounded(0, 4);
            for (int i = 0; i < count; ++i)
                m.append(
                    {chance(3) ? text() : "k" + QByteArray::number(random_.bounded(3)), anyValue(depth - 1)});
            return object(m, true);
        }
        }
    }

    // Three of the seven entries are empty, so a little under half of the places get no white
    // space. The others use only characters JSON allows between tokens.
    QByteArray space() {
        static const QList<QByteArray> spaces{"", "", "", " ", "\n", "\t ", "\r\n"};
        return spaces[random_.bounded(int(spaces.size()))];
    }

    // `keysWritten`: the keys are JSON text already.
    QByteArray object(Members m, bool keysWritten = false) {
        // Members is a copy, so the caller's list keeps its order. With a repeated key the shuffle
        // can also change which value comes last, and so whether the document is valid.
        if (chance(10))
            std::shuffle(m.begin(), m.end(), random_);
        QByteArray out = "{";
        for (qsizetype i = 0; i < m.size(); ++i) {
            // The names passed to field() are bare and get their quotes here. A key that starts
            // with a quote comes from text() and is not quoted again.
            const QByteArray key =
                keysWritten || m[i].first.startsWith('"') ? m[i].first : "\"" + m[i].first + "\"";
            out += (i ? "," : "") + space() + key + space() + ":" + space() + m[i].second;
        }
        return out + space() + "}";
    }

    // Gives the outermost object the faults that concern the whole text: one in 50 is cut short,
    // and about one in 50 of the rest becomes a list.
    QByteArray document(const Members& m) {
        QByteArray text = space() + object(m) + space();
        // The upper bound is excluded, so 1 to 19 bytes go. The shortest text is {} with 2 bytes,
        // of which 1 is cut, so the result is not empty. A cut may take only white space at the
        // end and leave the document valid.
        if (chance(50))
            text.chop(random_.bounded(1, int(std::min<qsizetype>(text.size(), 20)))); // cut short
        else if (chance(50))
            text = "[" + text + "]";
        return text;
    }
};

} // namespace

// The tests ask one question of different texts: does read() give what readWithSchema() gives.
// Only the table also states the result, so a mistake common to both readings has to be caught
// there.
class TestSessionDocuments : public QObject {
    Q_OBJECT
private slots:
    // The names of the cases become the labels of the rows, so they should stay distinct for a
    // failure to be traced to its case.
    void table_data() {
        QTest::addColumn<int>("document");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        for (const Case& c : cases())
            QTest::newRow(c.name) << int(c.document) << c.text << c.expected;
    }
    void table() {
        QFETCH(int, document);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        const auto kind = Document(document);
        const std::optional<QJsonObject> wanted = expectedOf(expected);
        // The texts are compared first, because a mismatch then prints both documents; the next
        // line compares the objects themselves.
        QCOMPARE(describe(read(kind, text)), describe(wanted));
        QCOMPARE(read(kind, text), wanted);
        QCOMPARE(read(kind, text), readWithSchema(kind, text)); // and the former reading agrees
    }

    // Around the deepest nesting either reader takes, in a dropped key and in a request's arguments: of the
    // bytes as they are and of a text that is repaired first (Qt's reader then takes one level fewer), with
    // the innermost array empty (simdjson counts it as no level) and filled.
    void nestingAroundTheLimitAgrees() {
        // A byte order mark and a no-break space in UTF-8, which JSON does not count as white
        // space, next to an empty prefix that leaves the bytes untouched.
        const QByteArray befores[] = {"", "\xEF\xBB\xBF", "\xC2\xA0"};
        const QByteArray inners[] = {"", "1"};
        // Counts how the schema reading decides on the metadata texts. 3 prefixes, 2 fillings and
        // 10 depths make 60 of them.
        int taken = 0;
        int refused = 0;
        for (const QByteArray& before : befores) {
            for (const QByteArray& inner : inners) {
                // The depth counts all levels including the objects around the arrays. Metadata
                // has one object, so depth - 1 arrays remain; in the agent state the root, the map
                // and the request make three, so depth - 3 remain.
                for (int depth = 1018; depth <= 1027; ++depth) {
                    // With 2 levels and the filling 1 this gives [[1]].
                    const auto nestedAround = [&](int levels) {
                        return QByteArray(levels, '[') + inner + QByteArray(levels, ']');
                    };
                    const QByteArray metadata =
                        before + R"({"path":"/p","host":"h","x":)" + nestedAround(depth - 1) + "}";
                    const std::optional<QJsonObject> expected = readWithSchema(Document::Metadata, metadata);
                    QCOMPARE(read(Document::Metadata, metadata), expected);
                    (expected ? taken : refused) += 1;
                    const QByteArray state = before + R"({"requests":{"t":{"tool":"B","arguments":)" +
                                             nestedAround(depth - 3) + "}}}";
                    QCOMPARE(read(Document::AgentState, state), readWithSchema(Document::AgentState, state));
                }
            }
        }
        // Without both outcomes the range of depths would lie on one side of the limit and the
        // agreement would say nothing about where it is.
        QVERIFY(taken > 0 && refused > 0);
    }

    // A few thousand generated documents of each kind, valid and not.
    void generatedDocumentsAgree_data() {
        QTest::addColumn<int>("document");
        QTest::newRow("metadata") << int(Document::Metadata);
        QTest::newRow("agent state") << int(Document::AgentState);
    }
    void generatedDocumentsAgree() {
        QFETCH(int, document);
        const auto kind = Document(document);
        // Each kind starts from its own seed, the base plus 0 or 1, and one generator serves the
        // whole run, so document i depends on those before it.
        Generator generate(20261217 + quint32(document));
        int valid = 0;
        // With 3000 documents the check after the loop asks for more than 600 and fewer than 2400
        // valid ones. Changing the odds in the generator can break it even when the readers agree.
        const int count = 3000;
        for (int i = 0; i < count; ++i) {
            const QByteArray text = kind == Document::Metadata ? generate.metadata() : generate.agentState();
            const std::optional<QJsonObject> expected = readWithSchema(kind, text);
            const std::optional<QJsonObject> got = read(kind, text);
            // Compared by hand so that the message can show the generated text, without which a
            // difference could not be reproduced in the table. QFAIL leaves the test at the first
            // difference.
            if (got != expected)
                QFAIL(qPrintable(QStringLiteral("differs for %1\n  read:     %2\n  expected: %3")
                                     .arg(QString::fromUtf8(text), describe(got), describe(expected))));
            valid += expected ? 1 : 0;
        }
        // Both kinds of outcome are well represented, so the comparison says something about each.
        QVERIFY2(valid > count / 5 && valid < count * 4 / 5, qPrintable(QString::number(valid)));
    }
};

QTEST_GUILESS_MAIN(TestSessionDocuments)
#include "test_session_documents.moc"
