#include "encryption/json_text.h"

#include "encryption/encoding.h"
#include "encryption/json.h"

namespace tandry {

namespace {

bool isScriptWhiteSpace(QChar c) {
    return c.isSpace() || c.unicode() == 0xFEFF;
}

} // namespace

QByteArray jsonPlaintext(const QJsonValue& value) {
    return toJson(value);
}

QString trimScriptWhiteSpace(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isScriptWhiteSpace(text[begin]))
        ++begin;
    while (end > begin && isScriptWhiteSpace(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<QJsonValue> parseJsonPlaintext(QByteArrayView bytes) {
    const QString text = trimScriptWhiteSpace(decodeUTF8(bytes));
    if (text.isEmpty())
        return std::nullopt;
    return parseJson(encodeUTF8(text));
}

} // namespace tandry
