// Reads arbitrary text as a Codex unified diff: any input gives two texts and a name, never a crash or a
// hang.
#include "tools/codex_diff.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const tandry::CodexDiff diff = tandry::parseCodexDiff(text);
    // Every line of either side came from a line of the input.
    if (diff.oldText.size() > text.size() || diff.newText.size() > text.size())
        __builtin_trap();
    return 0;
}
