#pragma once

#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace tandry {

// One record of the server's list of sessions: the record without its sealed fields, and those fields' texts
// (each nullopt when absent or not text; of duplicate keys the last counts, as with QJsonObject).
struct SessionListRecord {
    QJsonObject record; // every field but metadata, agentState and dataEncryptionKey
    std::optional<QString> metadata;
    std::optional<QString> agentState;
    std::optional<QString> dataEncryptionKey;

    bool operator==(const SessionListRecord&) const = default;
};

// The records of the "sessions" list of the server's answer ({"sessions": [...]}): empty when the answer is
// not JSON or has no such list; an entry that is not an object is left out (it has no id, so it could never
// become a session). Read with simdjson; an answer simdjson rejects or might read otherwise goes through
// QJsonDocument (sessionListOf), so the result is always that of reading the answer with QJsonDocument.
QList<SessionListRecord> readSessionList(QByteArrayView body);

// The same from an answer already read as a QJsonValue.
QList<SessionListRecord> sessionListOf(const QJsonValue& answer);

} // namespace tandry
