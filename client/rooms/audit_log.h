#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace tandry {

class RoomsStorage;

namespace rooms {

// The hash of an audit entry: the first 32 hex digits of SHA-512 over "seq|ts|actor|action|detail|prevHash".
QString auditHash(const QJsonObject& entry);

// Appends an entry chained to the last stored one and keeps the newest 500.
QJsonObject appendAudit(RoomsStorage& storage, const QString& actor, const QString& action,
                        const std::optional<QString>& detail);
QList<QJsonObject> loadAudit(const RoomsStorage& storage);

struct ChainCheck {
    bool ok = true;
    qint64 brokenAt = 0; // seq of the first entry that does not match
};
ChainCheck verifyChain(const QList<QJsonObject>& entries);
// The stored log, also against the last entry ever appended here: a log whose newest entries were cut is
// broken at the first one missing.
ChainCheck verifyStoredChain(const RoomsStorage& storage);
// "Chain intact" or "Broken @" + seq, as the audit badge shows it.
QString chainBadge(const ChainCheck& check);

// A text as one line (runs of line breaks become one blank, trimmed), cut to `limit` UTF-16 units with "…",
// at a character's end (an emoji is kept whole or left out whole).
QString oneLine(const QString& text, int limit);
// The nearest position at or before `position` where a character starts: a cut there never halves an emoji's
// surrogate pair or joined sequence.
qsizetype characterStart(const QString& text, qsizetype position);

} // namespace rooms
} // namespace tandry
