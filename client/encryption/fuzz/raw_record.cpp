/*
 * Checks that cleaning a raw record is stable and that normalizeRawMessage gives a message only
 * for input the schema accepts.
 */
#include "encryption/message_schemas.h"
#include "encryption/normalized_message.h"
#include "schema_fuzzing.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto valid = tandry::fuzzing::checkStableParse(tandry::RawRecordSchema(), data, size);
    const auto input =
        tandry::parseJson(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!input)
        return 0;
    const auto message = tandry::normalizeRawMessage("m", std::nullopt, 1, *input);
    if (message && !valid)
        std::abort(); // only a valid record may give a message
    // Run only to show that writing the message out does not crash.
    if (message)
        (void)tandry::toJsonObject(*message);
    return 0;
}
