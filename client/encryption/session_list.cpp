#include "encryption/session_list.h"

#include "encryption/json.h"
#include "encryption/json_dom.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <simdjson.h>

#include <string>
#include <string_view>

// How: simdjson parses the answer; the sealed texts are taken straight from its document, and every other
// field of every record is written out as compact JSON text that Qt's reader turns into the records'
// QJsonObjects in one go. The sealed texts are most of the answer's bytes, so they never pass through a
// QJsonValue, and no record's object is edited (each removal from a QJsonObject detaches and moves it).
namespace tandry {

namespace {

using simdjson::dom::element;

const QLatin1StringView kMetadata("metadata");
const QLatin1StringView kAgentState("agentState");
const QLatin1StringView kDataEncryptionKey("dataEncryptionKey");

std::optional<QString> textOf(element value) {
    std::string_view text;
    if (value.get_string().get(text) != simdjson::SUCCESS)
        return std::nullopt;
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::optional<QString> textOf(const QJsonValue& value) {
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// Reads one record's sealed texts into `out` and writes its other fields to `text` as a JSON object.
void readRecord(simdjson::dom::object record, SessionListRecord& out, std::string& text) {
    text.push_back('{');
    bool first = true;
    for (const auto field : record) {
        const std::string_view key = field.key;
        if (key == "metadata") {
            out.metadata = textOf(field.value);
        } else if (key == "agentState") {
            out.agentState = textOf(field.value);
        } else if (key == "dataEncryptionKey") {
            out.dataEncryptionKey = textOf(field.value);
        } else {
            if (!first)
                text.push_back(',');
            first = false;
            jsondom::appendQuoted(text, key);
            text.push_back(':');
            jsondom::appendCompact(text, field.value);
        }
    }
    text.push_back('}');
}

} // namespace

QList<SessionListRecord> sessionListOf(const QJsonValue& answer) {
    QList<SessionListRecord> records;
    for (const QJsonValue& value : answer.toObject().value(QLatin1StringView("sessions")).toArray()) {
        if (!value.isObject())
            continue;
        SessionListRecord entry;
        entry.record = value.toObject();
        entry.metadata = textOf(entry.record.value(kMetadata));
        entry.agentState = textOf(entry.record.value(kAgentState));
        entry.dataEncryptionKey = textOf(entry.record.value(kDataEncryptionKey));
        entry.record.remove(kMetadata);
        entry.record.remove(kAgentState);
        entry.record.remove(kDataEncryptionKey);
        records.append(std::move(entry));
    }
    return records;
}

QList<SessionListRecord> readSessionList(QByteArrayView body) {
    element root;
    // An answer too big for the shared parser's lasting buffers gets a parser of its own.
    constexpr qsizetype sharedParserBytes = 32 * 1024 * 1024;
    simdjson::dom::parser own;
    const bool parsed =
        !body.isEmpty() &&
        (body.size() <= sharedParserBytes
             ? jsondom::parseBounded<jsondom::deepestNesting>(body, root)
             : own.allocate(size_t(body.size()), jsondom::deepestNesting) == simdjson::SUCCESS &&
                   own.parse(body.data(), size_t(body.size())).get(root) == simdjson::SUCCESS);
    if (!parsed || jsondom::hasTinyNumber(root))
        return sessionListOf(parseJson(body.toByteArray()).value_or(QJsonValue()));
    simdjson::dom::object answer;
    if (root.get_object().get(answer) != simdjson::SUCCESS)
        return {};
    std::optional<simdjson::dom::array> list;
    for (const auto field : answer) {
        if (field.key != "sessions")
            continue;
        simdjson::dom::array array;
        list = field.value.get_array().get(array) == simdjson::SUCCESS ? std::optional(array) : std::nullopt;
    }
    if (!list)
        return {};
    QList<SessionListRecord> records;
    records.reserve(qsizetype(list->size()));
    std::string text = "[";
    for (const element value : *list) {
        simdjson::dom::object record;
        if (value.get_object().get(record) != simdjson::SUCCESS)
            continue;
        if (!records.isEmpty())
            text.push_back(',');
        records.append(SessionListRecord());
        readRecord(record, records.last(), text);
    }
    text.push_back(']');
    const QJsonArray objects =
        QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), qsizetype(text.size()))).array();
    if (objects.size() != records.size())
        return sessionListOf(parseJson(body.toByteArray()).value_or(QJsonValue())); // never expected
    for (qsizetype i = 0; i < records.size(); ++i)
        records[i].record = objects.at(i).toObject();
    return records;
}

} // namespace tandry
