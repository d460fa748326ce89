// Any reply text through the speech rules: no crash, no endless loop, and never longer than the limit allows.
#include "siri/td_intents.h"
#include "siri/td_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tandry::siri::CheckOnClaudeIntent;
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)CheckOnClaudeIntent::withoutMarkup(text);
    (void)CheckOnClaudeIntent::speakablePaths(text);
    const std::string spoken = CheckOnClaudeIntent::forSpeech(text, 40);
    if (tandry::siri::text::graphemeCount(tandry::siri::text::fromUtf8(spoken)) > 41)
        std::abort();
    return 0;
}
