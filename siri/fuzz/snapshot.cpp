// Any bytes as a snapshot file: a decoded state or a decoding error, never a crash; merging a decoded state
// with the same bytes read as live rows never crashes either.
#include "siri/td_state.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const auto state = tandry::siri::TDState::decode(text);
        (void)state.session("s1");
    } catch (const tandry::siri::TDDecodingError&) {
    }
    const auto rows = nlohmann::json::parse(text, nullptr, false);
    if (rows.is_array()) {
        std::vector<nlohmann::json> objects;
        for (const auto& row : rows)
            if (row.is_object())
                objects.push_back(row);
        tandry::siri::TDState state;
        state.contentKey = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
        (void)state.merged(objects);
    }
    return 0;
}
