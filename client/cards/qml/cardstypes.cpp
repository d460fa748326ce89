/*
 * Lets QML reach the card text helpers and send an option as a message. The text methods turn the
 * helpers' structs into maps whose keys QML reads as properties; sendOption() checks its arguments
 * and starts a coroutine that nobody waits for.
 */
#include "cardstypes.h"

#include "cards/card_text.h"
#include "cards/tool_use_error.h"
#include "connection/life_guard.h"
#include "sync/sync.h"
#include "tools/text_piece.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>

namespace {

// The arguments are copies, since the caller's references may be gone once the send suspends.
QCoro::Task<> sendQuietly(QPointer<tandry::Sync> sync, QString sessionId, QString title) {
    if (!sync)
        co_return;
    try {
        co_await sync->sendMessage(sessionId, title);
    } catch (const tandry::OwnerGone&) {
        // Passed on, unlike the other failures, which end here.
        throw;
    } catch (...) {
    }
}

} // namespace

QString CardTextQml::eventText(const QVariantMap& event) const {
    return tandry::agentEventText(QJsonObject::fromVariantMap(event));
}

void CardTextQml::sendOption(QObject* sync, const QString& sessionId, const QString& title) const {
    // A null object or one of another type gives null here, so the call does nothing.
    auto* engine = qobject_cast<tandry::Sync*>(sync);
    if (!engine || sessionId.isEmpty() || title.isEmpty())
        return;
    sendQuietly(QPointer<tandry::Sync>(engine), sessionId, title);
}

QVariantMap CardTextQml::toolUseError(const QVariant& text) const {
    const tandry::ToolUseError parsed = tandry::parseToolUseErrorValue(QJsonValue::fromVariant(text));
    return {{"isToolUseError", parsed.isToolUseError}, {"errorMessage", parsed.errorMessage}};
}

QVariantMap CardTextQml::piece(const QString& text, bool whole) const {
    const tandry::TextPiece shown = tandry::shownPiece(text, whole);
    return {{"text", shown.text}, {"hiddenLines", shown.hiddenLines}};
}

QString CardTextQml::moreLinesLabel(int hiddenLines) const {
    // Only exactly 1 takes the singular: 0 gives "Show 0 more lines".
    return hiddenLines == 1 ? QStringLiteral("Show 1 more line")
                            : QStringLiteral("Show %1 more lines").arg(hiddenLines);
}

QVariantMap CardTextQml::head(const QString& text, int maxLines, int maxChars) const {
    const tandry::TextPiece first = tandry::firstPiece(text, maxLines, maxChars);
    return {{"text", first.text}, {"hiddenLines", first.hiddenLines}};
}
