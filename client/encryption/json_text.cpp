/*
 * Turns JSON values into the bytes that get sealed, and reads opened bytes back into values.
 * Reading first tries to parse the bytes in place. Input that does not fit that path, such as a
 * bare string or number, a leading U+FEFF or malformed UTF-8, is decoded, trimmed and encoded
 * again before the general parser sees it.
 */
#include "encryption/json_text.h"

#include "encryption/encoding.h"
#include "encryption/json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tandry {

namespace {

bool isScriptWhiteSpace(QChar c) {
    return c.isSpace() || c.unicode() == 0xFEFF;
}

bool isJsonWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Strict UTF-8 check (no overlongs, surrogates or values past U+10FFFF).
bool isValidUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // The lead byte narrows the range of the first continuation byte only; later ones span 80
        // to BF. After ED the upper limit is 9F, so ED A0 80, which would be the surrogate U+D800,
        // is rejected.
        int extra = 0;
        unsigned char lower = 0x80;
        unsigned char upper = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            lower = c == 0xE0 ? 0xA0 : 0x80;
            upper = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            lower = c == 0xF0 ? 0x90 : 0x80;
            upper = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // The length test comes first so that p[1] and beyond are read only when present. With
        // just E2 82 left, end - p is 2 and extra is 2, so the cut-off character fails.
        if (end - p <= extra || p[1] < lower || p[1] > upper)
            return false;
        for (int i = 2; i <= extra; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        }
        p += extra + 1;
    }
    return true;
}

// The common case: well-formed UTF-8 holding an object or array, with at most JSON white space around it.
// Then decoding, trimming and re-encoding change nothing, and the document parser can read the bytes as they
// are.
std::optional<std::optional<QJsonValue>> parseCommonCase(QByteArrayView bytes) {
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && isJsonWhiteSpace(bytes[begin]))
        ++begin;
    while (end > begin && isJsonWhiteSpace(bytes[end - 1]))
        --end;
    if (begin == end || !(bytes[begin] == '{' || bytes[begin] == '[') ||
        !(bytes[end - 1] == '}' || bytes[end - 1] == ']'))
        return std::nullopt;
    if (!isValidUtf8(bytes))
        return std::nullopt;
    QJsonParseError error{};
    // fromRawData borrows the caller's bytes without copying, so they must stay alive during the
    // parse.
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromRawData(bytes.data() + begin, end - begin), &error);
    // An outer optional holding an empty inner one means the parse was tried and failed, which the
    // caller takes as final. A bare nullopt means the slower path must decide.
    if (error.error != QJsonParseError::NoError)
        return std::optional<QJsonValue>();
    return std::optional<QJsonValue>(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()));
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
    if (auto parsed = parseCommonCase(bytes))
        return *parsed;
    const QString text = trimScriptWhiteSpace(decodeUTF8(bytes));
    if (text.isEmpty())
        return std::nullopt;
    return parseJson(encodeUTF8(text));
}

} // namespace tandry
