#pragma once

#include <QString>
#include <QStringList>

namespace tandry::rooms {

// Colours given to new agents in turn.
const QStringList& agentPalette(); // AGENT_PALETTE
// The behaviour text of the seeded agents, by name; the empty text for any other name.
QString defaultPersona(const QString& agentName); // DEFAULT_PERSONAS

inline constexpr int kCanvasLimit = 20000;
inline constexpr int kMemoryLineLimit = 40;
inline constexpr int kMemoryCharLimit = 4000;
inline constexpr int kRenderedReplyLimit = 200;
inline constexpr int kAuditLimit = 500;
inline constexpr qint64 kNever = 9007199254740991; // the largest integer a JSON number holds exactly

// A thread's title from the first line of its first non-blank user message: 47 characters and "…" past 50.
QString threadTitleFrom(const QString& content);

} // namespace tandry::rooms
