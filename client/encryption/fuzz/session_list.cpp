// The server's list of sessions as any bytes: never a crash, and the simdjson reading gives exactly what
// reading the answer with QJsonDocument gives (the promise of readSessionList), with every sealed field taken
// out of its record.
#include "encryption/session_list.h"
#include "encryption/json.h"

#include <cstdint>
#include <cstdlib>

using namespace tandry;

static void check(bool condition) {
    if (!condition)
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<SessionListRecord> read = readSessionList(body);
    check(read == sessionListOf(parseJson(body).value_or(QJsonValue())));
    for (const SessionListRecord& entry : read) {
        for (const char* sealed : {"metadata", "agentState", "dataEncryptionKey"})
            check(!entry.record.contains(QLatin1String(sealed)));
    }
    return 0;
}
