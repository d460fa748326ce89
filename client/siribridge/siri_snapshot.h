#pragma once

#include "encryption/secure_bytes.h"
#include "store/session.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace tandry {

class Encryption;
struct StoreState;

// One session as the Siri extension sees it.
struct SiriSessionEntry {
    QString id;
    QString name;
    QString folder;
    QString machine;
    bool active = false;
    bool thinking = false;
    qint64 lastActivityAt = 0; // ms since the epoch
    std::optional<QString> flavor;
    QString permissionMode;
    std::optional<QString> model;
    std::optional<QString> fallbackModel;
    std::optional<QString> effort;
    std::optional<QString> key; // standard base64 of the session's data key
    bool operator==(const SiriSessionEntry&) const = default;
};

struct SiriDefaults {
    QString permissionMode = QStringLiteral("default");
    std::optional<QString> model;
    std::optional<QString> fallbackModel;
    bool operator==(const SiriDefaults&) const = default;
};

// The snapshot written to siri-state.json: where the server is, how to reach it, what opens the sessions'
// keys, and the most relevant sessions.
struct SiriState {
    static constexpr int maxSessions = 40;

    int v = 1;
    QString serverUrl;
    QString token;
    QString systemPrompt;
    QList<SiriSessionEntry> sessions;
    QString contentKey;                      // standard base64 of the content key pair's secret key
    QList<QPair<QString, QString>> machines; // id -> name, in the order written
    SiriDefaults defaults;

    // Compact JSON with the keys in the order the extension reads them; absent values are written as null.
    QString toJson() const;
};

// What a snapshot is built from.
struct SiriSources {
    QString serverUrl;
    std::optional<QString> token;           // none: signed out
    const Encryption* encryption = nullptr; // none: the engine has not started
    const StoreState* state = nullptr;
};

// The snapshot of the current state, or none when there is nothing to write (no token, no encryption root).
std::optional<SiriState> buildSiriState(const SiriSources& sources);

// One session's entry; `machines` are the store's machine records, `dataKey` the session's opened data key.
SiriSessionEntry siriSessionEntry(const Session& session, const QHash<QString, QJsonObject>& machines,
                                  const std::optional<SecureBytes>& dataKey);

// The sessions with metadata that go into the snapshot, in its order: active first, then the most recently
// active (last message, else last update); ties keep the order of the ids. At most `SiriState::maxSessions`.
QList<const Session*> siriSessionOrder(const QHash<QString, Session>& sessions);

} // namespace tandry
