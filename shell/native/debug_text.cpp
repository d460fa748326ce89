/*
 * Builds text for log lines and error messages. debugResult passes an error through debugQuoted,
 * so line feeds and quotes inside it cannot split or blur the logged outcome. systemErrorText
 * turns an error number into readable words and keeps the number beside them.
 */
#include "native/debug_text.h"

#include <cstring>

namespace tandry::shell {

QString debugQuoted(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\0':
            out += QStringLiteral("\\0");
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                out += QStringLiteral("\\u{%1}").arg(c.unicode(), 0, 16);
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString debugResult(const QString* error) {
    return error ? QStringLiteral("Err(") + debugQuoted(*error) + QLatin1Char(')') : QStringLiteral("Ok(())");
}

QString systemErrorText(int errorNumber) {
    char buffer[256];
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char* description = strerror_r(errorNumber, buffer, sizeof buffer);
    // The description is in the locale's encoding, hence fromLocal8Bit; 2 gives "No such file or
    // directory (os error 2)" in an English locale.
    return QString::fromLocal8Bit(description) + QStringLiteral(" (os error %1)").arg(errorNumber);
}

} // namespace tandry::shell
