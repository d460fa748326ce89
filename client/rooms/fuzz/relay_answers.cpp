// The agent relay's answers as the server may send them: any status, any body. The readers never fail and
// never hand on anything half-formed.
#include "rooms/agent_relay.h"

#include <cstdlib>

using namespace tandry::rooms;

static void check(bool condition) {
    if (!condition)
        std::abort();
}

// The first byte picks the status (200 or another), the rest is the body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const int status = data[0] < 200 ? 200 : 300 + data[0];
    const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const AgentResponse chat = decodeAgentChatAnswer(status, body);
    check(chat.ok != !chat.error.isEmpty());
    check(chat.ok || !chat.reply);
    if (status != 200)
        check(!chat.ok);

    const AgentActivity activity = decodeAgentActivity(status, body);
    if (status != 200)
        check(activity.done && activity.steps.isEmpty());

    for (const InboxReply& reply : decodeInboxReplies(status, body))
        check(status == 200 && !reply.replyId.isEmpty());
    return 0;
}
