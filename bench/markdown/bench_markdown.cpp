// Agents' replies can be long (a 1 MB reply of mixed markdown), and the file viewer highlights whole files.
//   BM_ParseReply: parseMarkdown of a 1 MB reply; the counter ratio_to_md4c is its time over md4c's time for
//     the same text, measured in the same run (md4c only reports what it finds: the floor a parser cannot
//     beat by much).
//   BM_VideoIdsInARunOfLinks: extractYouTubeIds of 64 KB of watch links written without blanks between them;
//     ratio_to_plain_search is its time over counting the host's name in the same text (a text's links must
//     not cost time in proportion to the square of its length).
//   BM_HighlightEscapedQuotes: the code tokens of a 40,000-character line of escaped quotes and slashes;
//     ratio_to_one_regex_pass as below (such a line must not cost time in proportion to the square of its
//     length).
//   BM_HighlightFile: the code tokens of a 5,000-line file; ratio_to_one_regex_pass is its time over a single
//     regular-expression pass over the same text (finding every word once).
// The program's allocator policy is set first, as the program's own main does: what is measured is the parse
// under the allocator the program runs with.
#include "markdown/blocks.h"
#include "markdown/code_tokens.h"
#include "markdown/youtube.h"
#include "memory/allocator_policy.h"

#include <QRegularExpression>
#include <QString>

#include <benchmark/benchmark.h>
#include <md4c.h>

#include <ctime>

using namespace tandry::markdown;

namespace {

// This thread's processor time in seconds: on a busy machine, wall time would also count other programs.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A reply of about `bytes` bytes mixing every block kind and span style, varied so that nothing repeats
// exactly.
QString mixedReply(qsizetype bytes) {
    QString text;
    text.reserve(bytes + 4096);
    for (int i = 0; text.size() < bytes; ++i) {
        const QString n = QString::number(i);
        text += QStringLiteral("## Section %1: what changed\n\n").arg(n);
        text += QStringLiteral(
                    "The **reducer** now keeps *message %1* in place and reports `rows` that moved; see "
                    "https://example.com/issues/%1 and docs.tandry.app/sync/%1. Mail dev@tandry.app "
                    "or run ./check-%1.sh first.\n")
                    .arg(n);
        text +=
            QStringLiteral(
                "Another line with [a link](https://x.io/%1), an unclosed **bold run and www.site%1.org.\n\n")
                .arg(n);
        text +=
            QStringLiteral("- First item %1 with `code`\n- Second item with **bold** text\n  - nested item\n")
                .arg(n);
        text += QStringLiteral("1. One\n2. Two with *emphasis*\n3. Three\n\n");
        text += QStringLiteral("| Case | Before | After |\n|---|---:|---:|\n| run %1 | 12.4 ms | 0.3 ms |\n| "
                               "burst | 610 ms | 14 ms |\n\n")
                    .arg(n);
        text +=
            QStringLiteral(
                "```ts\nconst value%1 = await load({ id: %1, retry: true });\nfor (const x of value%1) {\n"
                "  console.log(x.name, x.size + 1);\n}\n```\n\n")
                .arg(n);
        text +=
            QStringLiteral(
                "> A quoted line about session %1 that the user wrote earlier.\n> And its second line.\n\n")
                .arg(n);
        text +=
            QStringLiteral(
                "<options>\n<option>Continue with %1</option>\n<option>Stop</option>\n</options>\n---\n\n")
                .arg(n);
    }
    return text;
}

// md4c with callbacks that do nothing: its parsing alone.
int md4cParse(const QByteArray& utf8) {
    MD_PARSER parser{};
    parser.flags = MD_DIALECT_GITHUB;
    parser.enter_block = [](MD_BLOCKTYPE, void*, void* counter) {
        ++*static_cast<int*>(counter);
        return 0;
    };
    parser.leave_block = [](MD_BLOCKTYPE, void*, void*) {
        return 0;
    };
    parser.enter_span = [](MD_SPANTYPE, void*, void* counter) {
        ++*static_cast<int*>(counter);
        return 0;
    };
    parser.leave_span = [](MD_SPANTYPE, void*, void*) {
        return 0;
    };
    parser.text = [](MD_TEXTTYPE, const MD_CHAR*, MD_SIZE, void*) {
        return 0;
    };
    int count = 0;
    md_parse(utf8.constData(), MD_SIZE(utf8.size()), &parser, &count);
    return count;
}

void BM_ParseReply(benchmark::State& state) {
    const QString reply = mixedReply(1 << 20);
    const QByteArray utf8 = reply.toUtf8();
    double ours = 0, floor = 0;
    for (auto _ : state) {
        const double t0 = cpuSeconds();
        benchmark::DoNotOptimize(md4cParse(utf8));
        const double t1 = cpuSeconds();
        const Blocks blocks = parseMarkdown(reply);
        benchmark::DoNotOptimize(blocks.size());
        const double t2 = cpuSeconds();
        floor += t1 - t0;
        ours += t2 - t1;
    }
    state.counters["ratio_to_md4c"] = ours / floor;
    state.counters["ours_ms"] = benchmark::Counter(1000 * ours, benchmark::Counter::kAvgIterations);
    state.counters["md4c_ms"] = benchmark::Counter(1000 * floor, benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(int64_t(state.iterations()) * utf8.size());
}
BENCHMARK(BM_ParseReply)->Unit(benchmark::kMillisecond);

void BM_VideoIdsInARunOfLinks(benchmark::State& state) {
    QString text;
    for (int i = 0; text.size() < (1 << 16); ++i)
        text += QStringLiteral("youtube.com/watch?t=%1").arg(i % 10);
    double ours = 0, floor = 0;
    for (auto _ : state) {
        const double t0 = cpuSeconds();
        benchmark::DoNotOptimize(text.count(u"youtube.com/", Qt::CaseInsensitive));
        const double t1 = cpuSeconds();
        benchmark::DoNotOptimize(extractYouTubeIds(text).size());
        const double t2 = cpuSeconds();
        floor += t1 - t0;
        ours += t2 - t1;
    }
    state.counters["ratio_to_plain_search"] = ours / floor;
    state.counters["ours_ms"] = benchmark::Counter(1000 * ours, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_VideoIdsInARunOfLinks)->Unit(benchmark::kMillisecond);

QString sourceFile(int lines) {
    const QStringList pattern{
        QStringLiteral("import { readFile } from \"node:fs/promises\";"),
        QStringLiteral("// Loads the sessions and keeps the newest first"),
        QStringLiteral("export async function loadSessions(path: string, limit = 100): Promise<Session[]> {"),
        QStringLiteral("    const raw = await readFile(path, { encoding: \"utf8\" });"),
        QStringLiteral("    const rows = JSON.parse(raw).filter((s) => s.active && s.updatedAt > 0x10);"),
        QStringLiteral("    if (rows.length === 0 || !Array.isArray(rows)) { return []; }"),
        QStringLiteral(
            "    return rows.sort((a, b) => b.updatedAt - a.updatedAt).slice(0, limit); /* newest */"),
        QStringLiteral("}"),
    };
    QStringList out;
    for (int i = 0; i < lines; ++i)
        out.append(pattern[i % pattern.size()]);
    return out.join(u'\n');
}

void BM_HighlightFile(benchmark::State& state) {
    const QString code = sourceFile(5000);
    static const QRegularExpression words(QStringLiteral("\\w+"));
    double ours = 0, floor = 0;
    for (auto _ : state) {
        const double t0 = cpuSeconds();
        int count = 0;
        for (QRegularExpressionMatchIterator it = words.globalMatch(code); it.hasNext(); it.next())
            ++count;
        benchmark::DoNotOptimize(count);
        const double t1 = cpuSeconds();
        const QList<CodeLine> lines = tokenizeCode(code, u"ts");
        benchmark::DoNotOptimize(lines.size());
        const double t2 = cpuSeconds();
        floor += t1 - t0;
        ours += t2 - t1;
    }
    state.counters["ratio_to_one_regex_pass"] = ours / floor;
    state.counters["ours_ms"] = benchmark::Counter(1000 * ours, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HighlightFile)->Unit(benchmark::kMillisecond);

void BM_HighlightEscapedQuotes(benchmark::State& state) {
    const QString code = QStringLiteral("\"\\/\\").repeated(10000);
    static const QRegularExpression words(QStringLiteral("\\W+"));
    double ours = 0, floor = 0;
    for (auto _ : state) {
        const double t0 = cpuSeconds();
        int count = 0;
        for (QRegularExpressionMatchIterator it = words.globalMatch(code); it.hasNext(); it.next())
            ++count;
        benchmark::DoNotOptimize(count);
        const double t1 = cpuSeconds();
        benchmark::DoNotOptimize(tokenizeCode(code, u"js").size());
        const double t2 = cpuSeconds();
        floor += t1 - t0;
        ours += t2 - t1;
    }
    state.counters["ratio_to_one_regex_pass"] = ours / floor;
    state.counters["ours_ms"] = benchmark::Counter(1000 * ours, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HighlightEscapedQuotes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    tandry::memory::applyAllocatorPolicy();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
