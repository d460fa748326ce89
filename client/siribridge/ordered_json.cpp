/*
 * Writes JSON text piece by piece, so members appear in the order of the calls. Each value or
 * opening bracket first goes through separate(), and one flag records whether a comma is due,
 * which is enough for any nesting depth. Nothing checks the structure: the caller must pair begin
 * and end calls and follow each key with exactly one value.
 */
#include "siribridge/ordered_json.h"

namespace tandry {

namespace {

void appendEscaped(QString& out, const QString& value) {
    out += QLatin1Char('"');
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\b':
            out += QLatin1String("\\b");
            break;
        case u'\f':
            out += QLatin1String("\\f");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
}

} // namespace

// Opening an array and writing 1 and 2 gives "[1,2": the bracket clears the flag, 1 sets it, and 2
// finds it set.
void OrderedJsonWriter::separate() {
    if (m_needsComma)
        m_text += QLatin1Char(',');
    m_needsComma = true;
}

void OrderedJsonWriter::beginObject() {
    separate();
    m_text += QLatin1Char('{');
    m_needsComma = false;
}

void OrderedJsonWriter::endObject() {
    m_text += QLatin1Char('}');
    // A closed object is itself a finished value, so what follows it needs a comma, even if the
    // object was empty.
    m_needsComma = true;
}

void OrderedJsonWriter::beginArray() {
    separate();
    m_text += QLatin1Char('[');
    m_needsComma = false;
}

void OrderedJsonWriter::endArray() {
    m_text += QLatin1Char(']');
    m_needsComma = true;
}

void OrderedJsonWriter::key(const QString& name) {
    separate();
    appendEscaped(m_text, name);
    m_text += QLatin1Char(':');
    // The value belongs to this member: no comma before it.
    m_needsComma = false;
}

void OrderedJsonWriter::string(const QString& value) {
    separate();
    appendEscaped(m_text, value);
}

// An absent value is written as null, so a key already written still gets its value.
void OrderedJsonWriter::string(const std::optional<QString>& value) {
    if (value)
        string(*value);
    else
        null();
}

void OrderedJsonWriter::boolean(bool value) {
    separate();
    m_text += value ? QLatin1String("true") : QLatin1String("false");
}

void OrderedJsonWriter::integer(qint64 value) {
    separate();
    m_text += QString::number(value);
}

void OrderedJsonWriter::null() {
    separate();
    m_text += QLatin1String("null");
}

} // namespace tandry
