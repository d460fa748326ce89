// Feeds tool-call maps as the message list gives them (whatever the agent put in the name, input, result and
// permission) to everything a card decides: its header and body, the permission buttons and answers, the
// question picker. Nothing may crash, and the rules that hold for any call must hold.
#include "cards/tool_card.h"
#include "cards/card_text.h"
#include "cards/permission_buttons.h"
#include "cards/question_answers.h"
#include "cards/tool_json.h"

#include <QJsonDocument>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QJsonObject object = document.object();
    const tandry::ToolCall tool = tandry::toolCallFromMap(object.value("tool").toObject());
    const auto children = tandry::messagesFromMaps(object.value("children").toArray());
    const tandry::ToolCardState card = tandry::toolCardState(tool, std::nullopt, children);
    // A refused call never shows an error box.
    const QString status = tool.permission ? tool.permission->status : QString();
    if ((status == "denied" || status == "canceled") && (card.errorAfterView || card.genericErrorOnly))
        std::abort();
    if (card.title.isNull() && !tool.name.isEmpty())
        std::abort();
    tandry::toolHeaderState(tool);
    tandry::agentEventText(object.value("event").toObject());

    const QJsonValue input = tool.input.isUndefined() ? QJsonValue() : tool.input.toValue();
    for (const auto style : {tandry::PermissionStyle::Claude, tandry::PermissionStyle::Codex}) {
        const auto buttons = tandry::permissionButtons(style, tool.name, input,
                                                       tool.permission.value_or(tandry::ToolPermission{}));
        int marked = 0;
        for (const auto& button : buttons) {
            marked += button.marked ? 1 : 0;
            if (!tandry::permissionAnswer(button.key, tool.name, input))
                std::abort();
        }
        if (marked > 1)
            std::abort();
    }

    tandry::QuestionAnswers answers(tandry::parseQuestions(input));
    const QJsonArray choices = object.value("choices").toArray();
    for (const QJsonValue& choice : choices)
        answers.choose(choice.toArray().at(0).toInt(), choice.toArray().at(1).toInt());
    if (answers.complete() && answers.answerRecord().size() != answers.questions().size())
        std::abort();
    answers.summary();
    return 0;
}
