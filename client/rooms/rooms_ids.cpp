/*
 * Builds the ids of Rooms records from a prefix, the clock's milliseconds and mostly a random
 * tail, and reads the time back out of a message id. The merge code orders messages by that time,
 * so the digits in an id are data and not just decoration. Time and randomness both come from the
 * RoomsClock passed in.
 */
#include "rooms/rooms_ids.h"

#include "store/random_text.h"

namespace tandry {

QString RoomsClock::letters(int count) const {
    return randomBase36(count, digit);
}

namespace rooms {
namespace {

// The middle part goes between time and letters, as in "a-1700000000000-<agent id>-k3f9". The time
// stands before it because messageTime takes the first long run of digits, and an agent id holds a
// time of its own.
QString stamped(const RoomsClock& clock, const QString& prefix, const QString& separator,
                const QString& middle, int letters) {
    QString id = prefix + QString::number(clock.nowMs()) + separator;
    // Null means no middle part and adds no second separator; an empty text that is not null would
    // add one.
    if (!middle.isNull())
        id += middle + separator;
    return id + clock.letters(letters);
}

} // namespace

QString newAgentId(const RoomsClock& c) {
    return stamped(c, "agent-", "-", {}, 6);
}
QString newAgentThreadId(const RoomsClock& c) {
    return stamped(c, "room-", "-", {}, 6);
}
QString newChannelId(const RoomsClock& c) {
    return stamped(c, "chan-", "-", {}, 6);
}
QString newChannelThreadId(const RoomsClock& c) {
    return stamped(c, "chan-thread-", "-", {}, 6);
}
QString newChatThreadId(const RoomsClock& c) {
    return stamped(c, "thread_", "_", {}, 9);
}
QString newUserMessageId(const RoomsClock& c) {
    return stamped(c, "u-", "-", {}, 4);
}
QString newAgentReplyId(const RoomsClock& c, const QString& agentId) {
    return stamped(c, "a-", "-", agentId, 4);
}
QString newWatcherPostId(const RoomsClock& c, const QString& watcherId) {
    return stamped(c, "w-", "-", watcherId, 4);
}
QString newWatcherId(const RoomsClock& c) {
    return stamped(c, "wt-", "-", {}, 6);
}
QString newTeamId(const RoomsClock& c) {
    return stamped(c, "team-", "-", {}, 6);
}
QString newWorkflowId(const RoomsClock& c) {
    return stamped(c, "wf-", "-", {}, 6);
}

// There is no random tail, so the time and the suffix alone tell two such lines apart.
QString newSystemLineId(const RoomsClock& c, const QString& suffix) {
    return "s-" + QString::number(c.nowMs()) + "-" + suffix;
}

QString newErrorLineId(const RoomsClock& c, const QString& agentId) {
    return "e-" + QString::number(c.nowMs()) + "-" + agentId;
}

qint64 messageTime(const QString& id) {
    qsizetype start = -1;
    // Runs one step past the end, so that a run of digits reaching the end of the id is closed
    // too.
    for (qsizetype i = 0; i <= id.size(); ++i) {
        const bool digit = i < id.size() && id[i] >= u'0' && id[i] <= u'9';
        if (digit && start < 0)
            start = i;
        if (!digit && start >= 0) {
            // Shorter runs, such as digits among the random letters, are skipped and the search
            // goes on. A run of twelve or more ends it, even if it does not fit and gives 0.
            if (i - start >= 12) {
                bool ok = false;
                // Runs too long for a 64-bit number are not a time.
                const qint64 value = id.mid(start, i - start).toLongLong(&ok);
                return ok ? value : 0;
            }
            start = -1;
        }
    }
    return 0;
}

} // namespace rooms
} // namespace tandry
