// The answers of the server's agent calls and of a local gateway, any status and any body: the decoders
// never fail, and never hand on a reply, steps or an address from an answer that failed.
#include "agents/agent_transport.h"
#include "fuzz_support.h"

#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

using namespace tandry::agents;
using tandry::fuzz::check;

namespace {

// The edges of the success range and the statuses the server uses.
constexpr int kStatuses[] = {200, 201, 204, 299, 0, 199, 300, 400, 401, 404, 409, 413, 500, 502, 503, 504};

} // namespace

// The first byte picks the status, the rest is the body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const int status = kStatuses[data[0] % std::size(kStatuses)];
    const bool success = status >= 200 && status <= 299;
    const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    const bool object = error.error == QJsonParseError::NoError && document.isObject();

    const AgentChatResult chat = decodeAgentChat(status, body);
    check(chat.ok() == (success && object));
    if (!chat.ok())
        check(!chat.reply && chat.replyId.isEmpty() && chat.toolCalls.isEmpty() && !chat.direct);
    else
        check(chat.reply == (document.object().value("reply").isString()
                                 ? std::optional(document.object().value("reply").toString())
                                 : std::nullopt));
    if (!success && !(object && document.object().value("error").isString() &&
                      !document.object().value("error").toString().isEmpty()))
        check(chat.error == QStringLiteral("Agent chat failed: ") + QString::number(status));

    const AgentActivity activity = decodeAgentActivityAnswer(status, body);
    if (!success || !object)
        check(activity.done && activity.steps.isEmpty());

    const std::optional<QString> url = decodeGatewayUrl(status, body);
    check(!url || (success && !url->isEmpty()));

    const QString saveError = gatewaySaveError(status, body);
    check(saveError.isEmpty() == success);

    const std::optional<QString> reply = decodeGatewayReply(body);
    check(!reply || object);

    mentionsMissingGateway(chat.error);
    return 0;
}
