#pragma once

#include <QString>
#include <optional>

namespace tandry {

// Compact JSON written by hand so that keys keep the order they are written in. Strings escape only what
// JSON requires (quote, backslash, control characters); everything else is written as it is.
class OrderedJsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // Starts a member of the open object; its value follows.
    void key(const QString& name);

    void string(const QString& value);
    void string(const std::optional<QString>& value); // null when absent
    void boolean(bool value);
    void integer(qint64 value);
    void null();

    const QString& text() const { return m_text; }

private:
    void separate();
    QString m_text;
    bool m_needsComma = false;
};

} // namespace tandry
