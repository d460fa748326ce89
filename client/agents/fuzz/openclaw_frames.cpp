// An OpenClaw gateway's frames, one a line (the first byte says after which frame the connect delay runs
// out): whatever the gateway sends, the client sends only well-formed requests within its scopes, sends the
// message once and only after the gateway's hello, and never reports a message as not delivered once it went
// out (nor as failed before it did).
#include "agents/openclaw_protocol.h"
#include "fuzz_support.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

using namespace tandry::agents;
using tandry::fuzz::check;

namespace {

const QString kMessage = QString::fromUtf8("Hi \xe2\x9c\x93 \"there\"");

// Checks the frames a step sends; counts the chat.send requests among them.
void checkSent(const OpenClawProtocol::Step& step, int& chatSends) {
    for (const QString& text : step.send) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
        check(error.error == QJsonParseError::NoError && document.isObject());
        const QJsonObject frame = document.object();
        check(frame.value("type") == QJsonValue("req") && !frame.value("id").toString().isEmpty());
        const QJsonObject params = frame.value("params").toObject();
        if (frame.value("method") == QJsonValue("connect")) {
            check(params.value("auth").toObject().value("token") == QJsonValue("tok"));
            check(params.value("scopes").toArray() == QJsonArray({"operator.read", "operator.write"}));
        } else {
            check(frame.value("method") == QJsonValue("chat.send"));
            check(params.value("message") == QJsonValue(kMessage));
            check(!params.value("idempotencyKey").toString().isEmpty());
            ++chatSends;
        }
    }
}

void checkOutcome(const OpenClawProtocol& protocol, const DirectOutcome& outcome) {
    switch (outcome.kind) {
    case DirectOutcome::Kind::Reply:
        check(outcome.error.isEmpty());
        break;
    case DirectOutcome::Kind::NotDelivered:
        check(!protocol.chatSent() && !outcome.error.isEmpty() && !outcome.reply);
        break;
    case DirectOutcome::Kind::Failed:
        check(protocol.chatSent() && !outcome.error.isEmpty());
        // What streamed before the failure is kept.
        check(outcome.reply ==
              (protocol.streamed().isEmpty() ? std::nullopt : std::optional<QString>(protocol.streamed())));
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const int delayAfter = data[0] % 4;
    const QList<QByteArray> frames =
        QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).split('\n');
    int ids = 0;
    OpenClawProtocol protocol(kMessage, QStringLiteral(" tok "), [&ids] { return QString::number(++ids); });
    int chatSends = 0;
    std::optional<DirectOutcome> end;
    for (qsizetype i = 0; i < frames.size() && !end; ++i) {
        if (i == delayAfter)
            checkSent(protocol.connectDelayElapsed(), chatSends);
        const QString text = QString::fromUtf8(frames.at(i));
        const OpenClawProtocol::Step step = protocol.frame(text);
        checkSent(step, chatSends);
        check(chatSends <= 1 && protocol.chatSent() == (chatSends == 1));
        if (step.end) {
            check(step.send.isEmpty());
            const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
            if (!document.isObject())
                check(step.end->error == QStringLiteral("OpenClaw gateway sent an unreadable frame"));
            end = step.end;
        }
    }
    if (end) {
        checkOutcome(protocol, *end);
        return 0;
    }
    // The connection ends without a result.
    checkOutcome(protocol, protocol.closed());
    checkOutcome(protocol, protocol.socketError());
    checkOutcome(protocol, protocol.timedOut());
    return 0;
}
