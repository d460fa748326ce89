/*
 * Checks the markdown parser on arbitrary bytes: they are decoded as UTF-8, parsed once whole and
 * once in short runs, and the two results are compared before tables and code blocks are examined.
 * A broken rule ends in a trap, which stops the process so that the fuzzer can keep the input.
 */
#include "markdown/blocks.h"
#include "markdown/code_tokens.h"
#include "markdown/plain_text.h"
#include "markdown/table_layout.h"
#include "markdown/youtube.h"

#include <cstddef>
#include <cstdint>

using namespace tandry::markdown;

// Any message parses into blocks, the same when read a few blocks at a time; its tables lay out and its code
// tokenizes, covering every line.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    Blocks blocks = parseMarkdown(text);
    Blocks parts;
    for (qsizetype from = 0; from < text.size();) {
        // Each run must move the offset forward, or this loop would never end.
        BlockRun run = parseMarkdownFrom(text, from, 2);
        if (run.next <= from)
            __builtin_trap();
        parts.append(run.blocks);
        from = run.next;
    }
    if (!(parts == blocks))
        __builtin_trap();
    for (Block& block : blocks) {
        if (block.type == BlockType::Table) {
            dropEmptyTrailingColumns(block.edit().headers, block.edit().rows);
            if (block.edit().headers.isEmpty())
                __builtin_trap();
            tableColumnWidths(block.edit().headers, block.edit().rows, 300);
        }
        if (block.type == BlockType::CodeBlock) {
            const QList<CodeLine> lines = tokenizeCode(block.get().code, block.get().language);
            // Code with two newlines must give three lines, and empty code still gives one.
            if (lines.size() != block.get().code.count(u'\n') + 1)
                __builtin_trap();
        }
    }
    stripMarkdown(text);
    parseOutMedia(text);
    extractYouTubeIds(text);
    return 0;
}
