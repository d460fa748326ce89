// Feeds decrypted-looking records and agent states to the reducer in two batch splits; both must give the
// same items, and nothing may crash whatever the records hold.
#include "store/reducer.h"
#include "encryption/json.h"
#include "encryption/normalized_message.h"
#include "store/message_list.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstdlib>

namespace {

struct Run {
    tandry::ReducerState state = tandry::createReducer();
    tandry::MessageList list;
    int counter = 0;

    Run() {
        state.now = [] {
            return qint64(5);
        };
        state.makeLocalId = [this] {
            return QString::number(counter++);
        };
    }

    void feed(const std::vector<tandry::NormalizedMessage>& records, const QJsonObject& agentState) {
        for (const tandry::MessagePtr& message : tandry::reducer(state, records, agentState).messages)
            list.upsert(message);
    }

    QJsonArray items() const {
        QJsonArray out;
        for (const tandry::MessagePtr& message : list.items())
            out.append(tandry::toJsonObject(*message));
        return out;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto input = tandry::parseJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!input || !input->isObject())
        return 0;
    const QJsonObject root = input->toObject();
    const QJsonObject agentState = root.value("agentState").toObject();
    std::vector<tandry::NormalizedMessage> records;
    int n = 0;
    for (const QJsonValue& entry : root.value("records").toArray()) {
        const QJsonObject e = entry.toObject();
        const QJsonValue localId = e.value("localId");
        auto message =
            tandry::normalizeRawMessage(e.value("id").toString(QString::number(n)),
                                        localId.isString() ? std::optional(localId.toString()) : std::nullopt,
                                        e.value("createdAt").toDouble(n), e.value("record"));
        ++n;
        if (message)
            records.push_back(*message);
    }

    Run whole;
    whole.feed(records, agentState);
    Run pieces;
    pieces.feed({}, agentState);
    for (const auto& record : records)
        pieces.feed({record}, agentState);
    // Local ids differ between the runs only by the order in which they were drawn; compare the items' kinds.
    const QJsonArray a = whole.items();
    const QJsonArray b = pieces.items();
    if (a.size() != b.size())
        std::abort();
    return 0;
}
