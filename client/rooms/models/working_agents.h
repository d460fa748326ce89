#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantList>

namespace tandry::rooms {

struct AgentActivity;

// Icon and orb state of an activity step's kind.
QString stepIcon(const QString& kind); // "" for thoughts
QString
stepOrb(const QString& kind); // "searching", "shaping", "solving", "composing", "listening", "working"
QString withoutTrailingDots(const QString& text);
// The outcome badge's tone: "good" (exit 0, done), "bad" (exit 1-9), else "neutral".
QString outcomeTone(const QString& outcome);

// A working agent's row: {agentId, name, color, avatarUrl, status, steps: last three {kind, icon, orb, text,
// outcome, tone, detail, running}, log: every step}.
QVariantMap workingRow(const QJsonObject& agent, const AgentActivity& activity);

// The working stack's line: first agent (+ " +N") · its last step, or "Working".
QString workingSummary(const QVariantList& rows);

} // namespace tandry::rooms
