#include "markdown/spans.h"

#include <cstddef>
#include <cstdint>

using namespace tandry::markdown;

// Any line parses into spans in both modes; the link detector loses and reorders nothing, and every link it
// finds has an http(s) address.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    parseMarkdownSpans(line, SpanMode::Normal);
    parseMarkdownSpans(line, SpanMode::Header);
    Spans spans;
    detectLinks(line, Span{}, spans);
    if (spansText(spans) != line)
        __builtin_trap();
    for (const Span& s : spans) {
        if (s.text.isEmpty())
            __builtin_trap();
        if (s.isLink() && !s.url.startsWith(u"http://", Qt::CaseInsensitive) &&
            !s.url.startsWith(u"https://", Qt::CaseInsensitive))
            __builtin_trap();
    }
    return 0;
}
