/*
 * Turns message text into forms for use outside the markdown view: plain text without marks, a
 * cleaned file name, and a message split into its text and the media, reactions and question its
 * markers held. Stripping runs a fixed series of replacements, each working on the result of the
 * one before. Marker extraction makes three passes, for media, reactions and the question, each
 * searching what the last one left, and sends every file name through the cleaner.
 */
#include "markdown/plain_text.h"

#include "markdown/blocks.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace tandry::markdown {

namespace {

// Contains "-" and "|" and nothing but white space, "|", ":" and "-".
bool isSeparatorLike(QStringView line) {
    if (!line.contains(u'-') || !line.contains(u'|'))
        return false;
    for (QChar c : line) {
        if (!(c.isSpace() || c == u'|' || c == u':' || c == u'-'))
            return false;
    }
    return true;
}

QString joinedCells(QStringView line) {
    QStringList cells = splitTableCells(line);
    // Dropping empty cells avoids doubled separators, but the cells left no longer show which
    // column they came from.
    cells.removeAll(QString());
    return cells.join(QStringLiteral(" · "));
}

QString tablesAsLines(QStringView text) {
    const QList<QStringView> lines = text.split(u'\n');
    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A table starts only where a line with "|" has a separator line right below it; other
        // lines with "|" are copied unchanged.
        if (lines[i].contains(u'|') && i + 1 < lines.size() && isSeparatorLike(lines[i + 1])) {
            out.append(joinedCells(lines[i]));
            i += 2;
            while (i < lines.size() && lines[i].contains(u'|') && !isSeparatorLike(lines[i]))
                out.append(joinedCells(lines[i++]));
            --i;
            continue;
        }
        out.append(lines[i].toString());
    }
    return out.join(u'\n');
}

void replaceAll(QString& text, const QRegularExpression& pattern, const QString& with) {
    text.replace(pattern, with);
}

// Percent-decodes UTF-8; nullopt when an escape is malformed or the bytes are not UTF-8.
std::optional<QString> percentDecoded(QStringView text) {
    // Bytes are collected first and decoded together at the end, because one character may span
    // several escapes: "%C3%A9" is two bytes but a single "é".
    QByteArray bytes;
    const QByteArray utf8 = text.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '%') {
            bytes.append(utf8[i]);
            continue;
        }
        // Both digits must lie inside the text, so "%4" at the end is malformed. The cast to uchar
        // matters because isxdigit is undefined for negative values.
        if (i + 2 >= utf8.size() || !isxdigit(uchar(utf8[i + 1])) || !isxdigit(uchar(utf8[i + 2])))
            return std::nullopt;
        bytes.append(char(QByteArray(utf8.constData() + i + 1, 2).toInt(nullptr, 16)));
        i += 2;
    }
    // Stateless makes a sequence cut off at the end count as an error instead of waiting for more
    // input. The conversion happens on assignment to the QString, so hasError must be asked
    // afterwards.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

QString fileNameOf(const QString& url) {
    qsizetype end = url.size();
    for (QChar stop : {u'?', u'#'}) {
        const qsizetype at = url.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    const QStringView path = QStringView(url).left(end);
    const QStringView segment = path.mid(path.lastIndexOf(u'/') + 1);
    const std::optional<QString> name = percentDecoded(segment);
    return (!name || name->isEmpty()) ? QStringLiteral("file") : *name;
}

bool isHttpAddress(const QString& text) {
    return text.startsWith(u"http://", Qt::CaseInsensitive) ||
           text.startsWith(u"https://", Qt::CaseInsensitive);
}

} // namespace

QString stripMarkdown(QStringView text) {
    static const QRegularExpression openFence(QStringLiteral("```[A-Za-z0-9_-]*\\n?"));
    static const QRegularExpression fence(QStringLiteral("```"));
    static const QRegularExpression header(QStringLiteral("^ {0,3}#{1,6}[ \\t]+"),
                                           QRegularExpression::MultilineOption);
    static const QRegularExpression quote(QStringLiteral("^ {0,3}>[ \\t]?"),
                                          QRegularExpression::MultilineOption);
    static const QRegularExpression bold(QStringLiteral("\\*\\*([^*\\n]+)\\*\\*"));
    static const QRegularExpression underline(QStringLiteral("__([^_\\n]+)__"));
    static const QRegularExpression italic(QStringLiteral("\\*([^*\\n]+)\\*"));
    static const QRegularExpression code(QStringLiteral("`([^`\\n]+)`"));
    static const QRegularExpression bullet(QStringLiteral("^ {0,3}[-*+][ \\t]+"),
                                           QRegularExpression::MultilineOption);

    // Order matters here. Tables go first, while their lines are still as written. The
    // opening-fence pattern runs before the bare one, which would leave the language tag behind.
    // Bold runs before italic, which would otherwise take only the inner pair of "**a**" and leave
    // "*a*".
    QString out = tablesAsLines(text);
    replaceAll(out, openFence, {});
    replaceAll(out, fence, {});
    replaceAll(out, header, {});
    replaceAll(out, quote, {});
    replaceAll(out, bold, QStringLiteral("\\1"));
    replaceAll(out, underline, QStringLiteral("\\1"));
    replaceAll(out, italic, QStringLiteral("\\1"));
    replaceAll(out, code, QStringLiteral("\\1"));
    replaceAll(out, bullet, QStringLiteral("• "));
    return out.trimmed();
}

QString cleanFileName(QStringView name) {
    constexpr qsizetype kLongest = 120;
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        // Testing single UTF-16 units is enough, as all the characters dropped here lie below the
        // surrogate range.
        const char16_t u = c.unicode();
        const bool control = u < 0x20 || (u >= 0x7f && u <= 0x9f);
        const bool direction = u == 0x200e || u == 0x200f || u == 0x061c || (u >= 0x202a && u <= 0x202e) ||
                               (u >= 0x2066 && u <= 0x2069);
        if (control || direction)
            continue;
        out += (u == u'/' || u == u'\\') ? QChar(u'_') : c;
    }
    const auto trimmable = [](QChar c) {
        return c.isSpace() || c == u'.';
    };
    // Trimming comes after the replacements, so "../a.txt" becomes ".._a.txt" and then "_a.txt".
    qsizetype from = 0, to = out.size();
    while (from < to && trimmable(out[from]))
        ++from;
    while (to > from && trimmable(out[to - 1]))
        --to;
    out = out.mid(from, to - from);
    if (out.size() > kLongest) {
        out.truncate(kLongest);
        // The cut may split a surrogate pair, so a lone first half is removed. It may also leave a
        // blank or dot at the new end, hence the second trim; the start was trimmed already and
        // has not changed.
        if (out.back().isHighSurrogate())
            out.chop(1);
        while (!out.isEmpty() && trimmable(out.back()))
            out.chop(1);
    }
    return out.isEmpty() ? QStringLiteral("file") : out;
}

ParsedMedia parseOutMedia(QStringView text) {
    static const QRegularExpression out(QStringLiteral("\\[\\[OUT_(IMG|VID|FILE):([^\\]]*)\\]\\]"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression react(QStringLiteral("\\[\\[REACT:([^\\]]*)\\]\\]"));
    static const QRegularExpression ask(QStringLiteral("\\[\\[ASK:([^\\]]*)\\]\\]"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blankRuns(QStringLiteral("\\n{3,}"));

    ParsedMedia media;
    QString rest = text.toString();
    QString kept;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = out.globalMatch(rest); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Each pass copies the text between matches and then the tail after the last one. The
        // offsets refer to the current `rest`, so it is replaced only after the loop, and `from`
        // returns to 0 for the next pass.
        kept += QStringView(rest).mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
        const QString kind = m.captured(1).toUpper();
        const QString content = m.captured(2).trimmed();
        if (kind == u"FILE") {
            const qsizetype bar = content.indexOf(u'|');
            OutFile file;
            file.url = (bar < 0 ? content : content.left(bar)).trimmed();
            file.name = bar < 0 ? QString() : content.mid(bar + 1).trimmed();
            file.name = cleanFileName(file.name.isEmpty() ? fileNameOf(file.url) : file.name);
            // A marker with another kind of address is not recorded, yet it still disappears from
            // the text.
            if (isHttpAddress(file.url))
                media.files.append(file);
        } else if (isHttpAddress(content)) {
            (kind == u"IMG" ? media.imageUris : media.videoUris).append(content);
        }
    }
    kept += QStringView(rest).mid(from);
    rest = kept;

    kept.clear();
    from = 0;
    for (QRegularExpressionMatchIterator it = react.globalMatch(rest); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        kept += QStringView(rest).mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
        const QString emoji = m.captured(1).trimmed();
        if (!emoji.isEmpty())
            media.react.append(emoji);
    }
    kept += QStringView(rest).mid(from);
    rest = kept;

    // Only the first question is taken; a later marker stays in the text.
    if (const QRegularExpressionMatch m = ask.match(rest); m.hasMatch()) {
        QStringList parts;
        for (const QString& part : m.captured(1).split(QStringLiteral("||"))) {
            if (!part.trimmed().isEmpty())
                parts.append(part.trimmed());
        }
        AskMarker marker;
        // "[[ASK:Ship it?||Yes||No]]" gives the question "Ship it?" with options "Yes" and "No".
        // The question alone gets the two default options, an empty marker gets the default
        // question as well, and options after the fourth are dropped.
        marker.question = parts.isEmpty() ? QStringLiteral("Approve this?") : parts.takeFirst();
        marker.options = parts.isEmpty() ? QStringList{QStringLiteral("Approve"), QStringLiteral("Deny")}
                                         : parts.mid(0, 4);
        media.ask = marker;
        rest.remove(m.capturedStart(), m.capturedLength());
    }
    // A marker removed from its own paragraph leaves "a\n\n\n\nb", which becomes "a\n\nb".
    rest.replace(blankRuns, QStringLiteral("\n\n"));
    media.text = rest.trimmed();
    return media;
}

} // namespace tandry::markdown
