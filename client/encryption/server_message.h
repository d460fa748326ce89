#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace tandry {

// A session message as the server lists it ({id, seq, localId?, content: {t, c}, createdAt}), read the way a
// QJsonObject of it is read (a field of the wrong type counts as missing), without keeping a QJsonValue
// tree: the ciphertext stays the base64 bytes of the answer until it is opened.
struct ServerMessage {
    std::optional<QString> id; // nullopt: not an object with a text id (opening it gives nullopt)
    double seq = 0;
    std::optional<QString> localId;
    double createdAt = 0;
    bool encrypted = false; // content.t is "encrypted"
    QByteArray ciphertext;  // content.c as UTF-8 when it is text, else empty

    bool operator==(const ServerMessage&) const = default;
};

ServerMessage serverMessageOf(const QJsonValue& message);

// The "messages" list of a page of a session's messages as the server answers it ({"messages": [...]}), or
// nullopt when the answer is not JSON or has no such list. Read with simdjson; an answer simdjson rejects but
// a general JSON reader takes (integers past 64 bits, say) is read through QJsonDocument, so the result is
// always that of reading the answer with QJsonDocument.
std::optional<QList<ServerMessage>> readMessagesPage(QByteArrayView body);

} // namespace tandry
