// Building what the cards show (titles, marks, bodies, permission buttons, event texts) for every item of a
// 10,000-record tool-heavy session, against opening the same session: base64, AES-256-GCM, reading the
// records and the store's reducer. Counters:
// - ratio_to_open: CPU time of the card models over that of opening the session, measured in the same
//   iteration (goal: at most 0.5); the card models start from the maps the message list hands QML;
// - rows_ratio_to_open: making those maps (the message list's share, toJsonObject), for comparison;
// - ratio_to_floor: the card pass over the floor of the other benchmarks (AES-256-GCM and a simdjson parse).
// Run it optimised with scripts/bench.sh.
#include "../support/application.h"
#include "../support/session_page.h"
#include "../support/standalone_store.h"

#include "cards/card_text.h"
#include "cards/permission_buttons.h"
#include "cards/tool_card.h"
#include "cards/tool_json.h"
#include "encryption/session_encryption.h"
#include "store/storage.h"

using namespace tandry;

namespace {

void openSession(Storage& storage, const SessionEncryption& encryption, const bench::Page& page) {
    std::vector<NormalizedMessage> messages;
    messages.reserve(size_t(page.serverMessages.size()));
    for (auto& opened : encryption.openMessages(page.serverMessages)) {
        if (opened && opened->message)
            messages.push_back(std::move(*opened->message));
    }
    storage.applyMessages("s1", messages);
}

QList<QJsonObject> makeRows(const QList<MessagePtr>& messages) {
    QList<QJsonObject> rows;
    rows.reserve(messages.size());
    for (const MessagePtr& message : messages)
        rows.append(toJsonObject(*message));
    return rows;
}

// What the cards compute for each row, from the map the message list hands QML.
void buildCards(const QList<QJsonObject>& rows) {
    for (const QJsonObject& row : rows) {
        const QString kind = row.value(QStringLiteral("kind")).toString();
        if (kind == QLatin1String("tool-call") && row.contains(QStringLiteral("tool"))) {
            const ToolCall tool = toolCallFromMap(row.value(QStringLiteral("tool")).toObject());
            const ToolCardState card = toolCardState(
                tool, std::nullopt, messagesFromMaps(row.value(QStringLiteral("children")).toArray()));
            benchmark::DoNotOptimize(card);
            if (tool.permission) {
                const auto buttons = permissionButtons(PermissionStyle::Claude, tool.name,
                                                       tool.input.toValue(), *tool.permission);
                benchmark::DoNotOptimize(buttons);
            }
        } else if (kind == QLatin1String("agent-event")) {
            const QString text = agentEventText(row.value(QStringLiteral("event")).toObject());
            benchmark::DoNotOptimize(text);
        }
        benchmark::DoNotOptimize(row);
    }
}

void BM_CardsAgainstOpening(benchmark::State& state) {
    bench::ensureApplication("bench_cards");
    const bench::Page page = bench::makePage(int(state.range(0)));
    const auto aes = AES256Encryption::create(bench::dataKey);
    double opening = 0;
    double cards = 0;
    double rowsTime = 0;
    double floor = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<bench::StandaloneStore>();
        SessionEncryption encryption("s1", aes, std::make_shared<EncryptionCache>());
        double start = bench::threadCpuNanoseconds();
        openSession(store->storage, encryption, page);
        opening += bench::threadCpuNanoseconds() - start;
        const QList<MessagePtr> messages = store->storage.sessionMessages("s1")->messages.items();
        start = bench::threadCpuNanoseconds();
        bench::runFloor(page);
        floor += bench::threadCpuNanoseconds() - start;
        start = bench::threadCpuNanoseconds();
        const QList<QJsonObject> rows = makeRows(messages);
        rowsTime += bench::threadCpuNanoseconds() - start;
        state.ResumeTiming();
        start = bench::threadCpuNanoseconds();
        buildCards(rows);
        cards += bench::threadCpuNanoseconds() - start;
    }
    state.counters["ratio_to_open"] = cards / opening;
    state.counters["ratio_to_floor"] = cards / floor;
    state.counters["rows_ratio_to_open"] = rowsTime / opening;
    state.SetItemsProcessed(state.iterations() * page.envelopes.size());
}
BENCHMARK(BM_CardsAgainstOpening)->Arg(10'000)->Unit(benchmark::kMillisecond);

} // namespace
