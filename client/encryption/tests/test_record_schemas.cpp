/*
 * Feeds JSON texts to the schemas for metadata, agent state and machine metadata, and checks
 * either the cleaned record or the exact error. Each _data slot first declares the columns and
 * then adds rows of a name, an input and an expected result; the slot of the same name runs once
 * per row and hands a schema to verifyParseRow(). An expected text that begins with "!" stands for
 * a rejection and holds the path of the bad value and the reason. Otherwise it is the accepted
 * record, with its keys in alphabetical order and unknown keys gone.
 */
#include "encryption/record_schemas.h"
#include "json_cases.h"

#include <QTest>

using namespace tandry::testing;

class TestRecordSchemas : public QObject {
    Q_OBJECT
private slots:
    void metadata_data() {
        // Has to come before the first parseRow(), since Qt Test needs the columns to exist when a
        // row is added.
        addParseColumns();
        parseRow("smallest", R"({"path":"/p","host":"h"})", R"({"host":"h","path":"/p"})");
        parseRow(
            "full", R"({"path":"/p","host":"h","version":"1.2","name":"n","os":"linux",
                        "summary":{"text":"s","updatedAt":5},"machineId":"m","claudeSessionId":"c",
                        "tools":["Bash"],"slashCommands":["/x"],"homeDir":"/h","sunvelHomeDir":"/s",
                        "hostPid":42,"flavor":"codex","gitBranch":"main","gitRemote":"origin"})",
            R"({"claudeSessionId":"c","flavor":"codex","gitBranch":"main","gitRemote":"origin","homeDir":"/h",
                "host":"h","hostPid":42,"machineId":"m","name":"n","os":"linux","path":"/p",
                "slashCommands":["/x"],"summary":{"text":"s","updatedAt":5},"sunvelHomeDir":"/s",
                "tools":["Bash"],"version":"1.2"})");
        // A missing key reads "Required", while a key that is present with the wrong kind of value
        // reads "Expected ..., received ...". The two must not be merged.
        parseRow("without host", R"({"path":"/p"})", "!host: Required");
        // List positions in a path count from zero, so tools.1 is the second entry. One bad entry
        // rejects the whole record.
        parseRow("tools with a number", R"({"path":"/p","host":"h","tools":["Bash",3]})",
                 "!tools.1: Expected string, received number");
        // Null is accepted for these two and stays in the result instead of being dropped. The
        // name, a few rows below, may be left out but may not be null.
        parseRow("flavor null", R"({"path":"/p","host":"h","flavor":null,"gitBranch":null})",
                 R"({"flavor":null,"gitBranch":null,"host":"h","path":"/p"})");
        // Unknown keys disappear at both levels, "later" from the record and "x" from the summary,
        // without causing an error.
        parseRow("extra key dropped",
                 R"({"path":"/p","host":"h","later":true,"summary":{"text":"s","updatedAt":1,"x":2}})",
                 R"({"host":"h","path":"/p","summary":{"text":"s","updatedAt":1}})");
        parseRow("name null is not allowed", R"({"path":"/p","host":"h","name":null})",
                 "!name: Expected string, received null");
        parseRow("summary without time", R"({"path":"/p","host":"h","summary":{"text":"s"}})",
                 "!summary.updatedAt: Required");
        parseRow("host pid as text", R"({"path":"/p","host":"h","hostPid":"42"})",
                 "!hostPid: Expected number, received string");
        // A fault in the outermost value has no path, so the message starts directly with the
        // reason.
        parseRow("not an object", R"("x")", "!Expected object, received string");
        parseRow("null", "null", "!Expected object, received null");
    }
    void metadata() { verifyParseRow(tandry::MetadataSchema()); }

    void agentState_data() {
        addParseColumns();
        parseRow("empty", "{}", "{}");
        // Null and absent stay distinct: the row above gives an empty object back, while here the
        // three nulls survive.
        parseRow("all null", R"({"controlledByUser":null,"requests":null,"completedRequests":null})",
                 R"({"completedRequests":null,"controlledByUser":null,"requests":null})");
        // The request id "t1" is a free map key and is kept, but the unknown "x" inside its entry
        // is dropped. The arguments pass through whole, "command" included, as they are not held
        // to a fixed set of keys.
        parseRow(
            "pending request",
            R"({"controlledByUser":true,"requests":{"t1":{"tool":"Bash","arguments":{"command":"ls"},"createdAt":1,"x":0}}})",
            R"({"controlledByUser":true,"requests":{"t1":{"arguments":{"command":"ls"},"createdAt":1,"tool":"Bash"}}})");
        // Missing arguments are accepted, and no null or empty object is filled in for them.
        parseRow("pending request without arguments", R"({"requests":{"t1":{"tool":"Bash"}}})",
                 R"({"requests":{"t1":{"tool":"Bash"}}})");
        parseRow("approved for session",
                 R"({"completedRequests":{"t2":{"tool":"Edit","arguments":null,"status":"approved",
                "decision":"approved_for_session","completedAt":9,"reason":null,"mode":"acceptEdits","allowedTools":["Edit"]}}})",
                 R"({"completedRequests":{"t2":{"allowedTools":["Edit"],"arguments":null,"completedAt":9,
                "decision":"approved_for_session","mode":"acceptEdits","reason":null,"status":"approved","tool":"Edit"}}})");
        // The message lists the permitted values in a fixed order, which is part of the expected
        // text: reordering or extending the set changes this row. The map key t2 is a step of the
        // path.
        parseRow(
            "expired status",
            R"({"completedRequests":{"t2":{"tool":"Edit","arguments":1,"status":"expired"}}})",
            "!completedRequests.t2.status: Invalid enum value. Expected 'canceled' | 'denied' | 'approved', "
            "received 'expired'");
        // This is where completed requests are stricter than pending ones, which are accepted
        // above without any status.
        parseRow("completed without status", R"({"completedRequests":{"t2":{"tool":"Edit","arguments":1}}})",
                 "!completedRequests.t2.status: Required");
        parseRow("unknown decision",
                 R"({"completedRequests":{"t2":{"tool":"E","status":"denied","decision":"maybe"}}})",
                 "!completedRequests.t2.decision: Invalid enum value. Expected 'approved' | "
                 "'approved_for_session' | 'denied' | 'abort', received 'maybe'");
        parseRow("pending without tool", R"({"requests":{"t1":{"arguments":{}}}})",
                 "!requests.t1.tool: Required");
        // Even an empty list is refused, although it holds no entry that could be wrong: the kind
        // of the container is checked first.
        parseRow("requests as a list", R"({"requests":[]})", "!requests: Expected object, received array");
        parseRow("controlled by user as text", R"({"controlledByUser":"yes"})",
                 "!controlledByUser: Expected boolean, received string");
    }
    void agentState() { verifyParseRow(tandry::AgentStateSchema()); }

    void machineMetadata_data() {
        addParseColumns();
        // No field of this record is required, unlike metadata, which needs a path and a host.
        parseRow("empty", "{}", "{}");
        // All 15 fields come back and only "extra" is lost. A field added to the schema needs
        // adding to both texts here to stay covered.
        parseRow(
            "full",
            R"({"host":"h","platform":"linux","homeDir":"/h","tandryCliVersion":"1","tandryHomeDir":"/t",
                        "tandryLibDir":"/l","sunvelCliVersion":"2","sunvelHomeDir":"/s","username":"u","arch":"x64",
                        "displayName":"Box","daemonLastKnownStatus":"shutting-down","daemonLastKnownPid":7,
                        "shutdownRequestedAt":8,"shutdownSource":"os-signal","extra":1})",
            R"({"arch":"x64","daemonLastKnownPid":7,"daemonLastKnownStatus":"shutting-down","displayName":"Box",
                "homeDir":"/h","host":"h","platform":"linux","shutdownRequestedAt":8,"shutdownSource":"os-signal",
                "sunvelCliVersion":"2","sunvelHomeDir":"/s","tandryCliVersion":"1","tandryHomeDir":"/t",
                "tandryLibDir":"/l","username":"u"})");
        parseRow("stopped status", R"({"daemonLastKnownStatus":"stopped"})",
                 "!daemonLastKnownStatus: Invalid enum value. Expected 'running' | 'shutting-down', received "
                 "'stopped'");
        parseRow("unknown shutdown source", R"({"shutdownSource":"user"})",
                 "!shutdownSource: Invalid enum value. Expected 'sunvel-app' | 'sunvel-cli' | 'os-signal' | "
                 "'unknown', received 'user'");
        // Optional does not mean nullable here: the display name can be left out, but an explicit
        // null is an error.
        parseRow("null display name", R"({"displayName":null})",
                 "!displayName: Expected string, received null");
        // Digits inside a string are not converted to a number.
        parseRow("pid as text", R"({"daemonLastKnownPid":"7"})",
                 "!daemonLastKnownPid: Expected number, received string");
    }
    void machineMetadata() { verifyParseRow(tandry::MachineMetadataSchema()); }
};

QTEST_GUILESS_MAIN(TestRecordSchemas)
#include "test_record_schemas.moc"
