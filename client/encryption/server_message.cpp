/*
 * Turns a page of listed messages into ServerMessage values. readMessagesPage() parses with
 * simdjson and walks the elements through messageOf() and readContent(); when that parse does not
 * serve, readWithQt() reads the same bytes and builds each entry with serverMessageOf(). The two
 * routes must agree field by field, including on wrong types and duplicate keys, so a change to
 * one needs the same change in the other.
 */
#include "encryption/server_message.h"

#include "encryption/json.h"
#include "encryption/json_dom.h"

#include <QJsonArray>
#include <QJsonObject>
#include <simdjson.h>

#include <algorithm>

namespace tandry {

namespace {

using simdjson::dom::element;

// Copies the text into a QString, so the result no longer depends on the parser's buffers.
std::optional<QString> textOf(element value) {
    std::string_view text;
    if (value.get_string().get(text) != simdjson::SUCCESS)
        return std::nullopt;
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

double numberOf(element value) {
    double number = 0;
    return value.get_double().get(number) == simdjson::SUCCESS ? number : 0;
}

// Fields are read in order, so that of duplicate keys the last counts, as with QJsonObject.
void readContent(element value, ServerMessage& message) {
    // Reset first, since a repeated "content" replaces the earlier one whole: after
    // {"t":"encrypted","c":"QQ=="} a second "content" of 5 leaves encrypted false and the
    // ciphertext empty.
    message.encrypted = false;
    message.ciphertext.clear();
    simdjson::dom::object content;
    if (value.get_object().get(content) != simdjson::SUCCESS)
        return;
    for (const auto field : content) {
        if (field.key == "t") {
            std::string_view kind;
            message.encrypted =
                field.value.get_string().get(kind) == simdjson::SUCCESS && kind == "encrypted";
        } else if (field.key == "c") {
            std::string_view text;
            message.ciphertext = field.value.get_string().get(text) == simdjson::SUCCESS
                                     ? QByteArray(text.data(), qsizetype(text.size()))
                                     : QByteArray();
        }
    }
}

// A value that is not an object still yields a message, one without an id, so the list keeps its
// length and order.
ServerMessage messageOf(element value) {
    ServerMessage message;
    simdjson::dom::object object;
    if (value.get_object().get(object) != simdjson::SUCCESS)
        return message;
    for (const auto field : object) {
        if (field.key == "id")
            message.id = textOf(field.value);
        else if (field.key == "seq")
            message.seq = numberOf(field.value);
        else if (field.key == "localId")
            message.localId = textOf(field.value);
        else if (field.key == "createdAt")
            message.createdAt = numberOf(field.value);
        else if (field.key == "content")
            readContent(field.value, message);
    }
    return message;
}

std::optional<QList<ServerMessage>> readWithQt(QByteArrayView body) {
    const std::optional<QJsonValue> answer = parseJson(body.toByteArray());
    if (!answer)
        return std::nullopt;
    // toObject() gives an empty object for any other kind of value, so such an answer fails the
    // array check below instead of needing one of its own.
    const QJsonValue list = answer->toObject().value(QLatin1String("messages"));
    if (!list.isArray())
        return std::nullopt;
    QList<ServerMessage> messages;
    for (const QJsonValue& message : list.toArray())
        messages.append(serverMessageOf(message));
    return messages;
}

} // namespace

ServerMessage serverMessageOf(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    ServerMessage message;
    // The type is checked because toString() alone would make a missing id look like an empty one.
    const QJsonValue id = object.value(QLatin1String("id"));
    if (id.isString())
        message.id = id.toString();
    message.seq = object.value(QLatin1String("seq")).toDouble();
    const QJsonValue localId = object.value(QLatin1String("localId"));
    if (localId.isString())
        message.localId = localId.toString();
    message.createdAt = object.value(QLatin1String("createdAt")).toDouble();
    const QJsonObject content = object.value(QLatin1String("content")).toObject();
    message.encrypted = content.value(QLatin1String("t")).toString() == QLatin1String("encrypted");
    message.ciphertext = content.value(QLatin1String("c")).toString().toUtf8();
    return message;
}

std::optional<QList<ServerMessage>> readMessagesPage(QByteArrayView body) {
    if (body.isEmpty())
        return std::nullopt; // no JSON at all (and no bytes for the parser to copy)
    // This thread's parser, whose buffers stay for the next page: making a parser's buffers afresh for a page
    // of thousands of messages costs several times the whole parse. A page past the bound gets a parser of
    // its own, so that buffers that large go with it instead of staying for good.
    constexpr qsizetype sharedParserBytes = 32 * 1024 * 1024;
    // Declared out here because root and everything reached from it point into the parser's
    // document, which must live until the messages are copied out. A body of exactly 33,554,432
    // bytes still uses the shared parser.
    simdjson::dom::parser own;
    element root;
    const bool parsed =
        body.size() <= sharedParserBytes
            ? jsondom::parseBounded<jsondom::deepestNesting>(body, root)
            : own.allocate(size_t(body.size()), jsondom::deepestNesting) == simdjson::SUCCESS &&
                  own.parse(body.data(), size_t(body.size())).get(root) == simdjson::SUCCESS;
    if (!parsed || jsondom::hasTinyNumber(root))
        return readWithQt(body);
    simdjson::dom::object answer;
    if (root.get_object().get(answer) != simdjson::SUCCESS)
        return std::nullopt;
    std::optional<simdjson::dom::array> list;
    for (const auto field : answer) {
        if (field.key != "messages")
            continue;
        simdjson::dom::array array;
        // The loop does not stop at the first match: a later "messages" that is not an array takes
        // the list away again, and the answer is then nullopt.
        list = field.value.get_array().get(array) == simdjson::SUCCESS ? std::optional(array) : std::nullopt;
    }
    if (!list)
        return std::nullopt;
    QList<ServerMessage> messages;
    // The size only serves as a reservation; the appends decide the real length.
    messages.reserve(qsizetype(list->size()));
    for (const element message : *list)
        messages.append(messageOf(message));
    return messages;
}

} // namespace tandry
