// Feeds arbitrary text to the realtime frame parser: every outcome must be a packet or a rejection, and every
// accepted packet must encode and parse back to the same packet.
#include "connection/frame_codec.h"

#include <cstdint>
#include <cstdlib>

using namespace tandry::frames;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString frame = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto engine = parseEnginePacket(frame);
    if (!engine)
        return 0;
    if (engine->type == EnginePacketType::Open)
        (void)parseEngineOpen(engine->data);
    if (engine->type != EnginePacketType::Message)
        return 0;
    const auto packet = parseSocketPacket(engine->data);
    if (!packet)
        return 0;
    const auto again = parseSocketPacket(encodeSocketPacket(*packet));
    if (!again || again->type != packet->type || again->id != packet->id || again->data != packet->data ||
        again->nsp != packet->nsp)
        std::abort();
    return 0;
}
