// Any bytes as an opened record's plaintext through the simdjson reader: never a crash, readable exactly when
// the general reader gives a value other than null, and a message only for text whose record the schemas
// accept (read the general way, as a QJsonValue tree).
#include "encryption/json_text.h"
#include "encryption/message_schemas.h"
#include "encryption/normalized_message.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const tandry::RecordReading reading = tandry::readRecordText("m", std::nullopt, 1, bytes);
    const auto general = tandry::parseJsonPlaintext(bytes);
    if (reading.readable != (general && !general->isNull()))
        std::abort(); // text one reader takes and the other does not
    if (!reading.message)
        return 0;
    if (general && !tandry::RawRecordSchema().safeParse(*general).ok())
        std::abort(); // only a valid record may give a message
    (void)tandry::toJsonObject(*reading.message);
    return 0;
}
