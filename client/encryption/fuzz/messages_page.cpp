// Any bytes as the server's answer carrying a page of a session's messages: never a crash, and wherever
// QJsonDocument reads the answer, the simdjson reading gives the same messages (and none where it does not).
#include "encryption/json.h"
#include "encryption/server_message.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto read = tandry::readMessagesPage(body);
    const QJsonValue list = tandry::parseJson(body).value_or(QJsonValue()).toObject().value("messages");
    if (!list.isArray()) {
        if (read)
            std::abort(); // a page the general reader refuses must not be read either
        return 0;
    }
    QList<tandry::ServerMessage> expected;
    for (const QJsonValue& message : list.toArray())
        expected.append(tandry::serverMessageOf(message));
    if (read != expected)
        std::abort();
    return 0;
}
