/*
 * Translates between chat messages and the double-bracket markers exchanged with agents. Outgoing,
 * assembleOutgoing puts session, system text, memory and attachments in front of the user's text,
 * and the instruction texts tell agents which markers they may answer with. Incoming,
 * buildAgentReply strips those markers from the raw reply, stores memory, canvas and reactions
 * through RoomsStorage, and returns the remaining text and media as a message. The instruction
 * texts and the patterns in buildAgentReply describe the same syntax and must change together.
 */
#include "rooms/markers.h"

#include "markdown/plain_text.h"

#include "rooms/rooms_defaults.h"
#include "rooms/rooms_ids.h"
#include "rooms/rooms_storage.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStringDecoder>

namespace tandry::rooms {

// Puts an invisible U+2060 between doubled brackets so that text cannot open or close a marker,
// while it still looks the same. For example "a[[b" becomes "a[", U+2060, "[b".
QString neutraliseMarkers(const QString& relayed) {
    QString out;
    out.reserve(relayed.size() + 2);
    // A bracket at either end could pair with one of the marker around the text.
    if (relayed.startsWith(u'['))
        out += QChar(0x2060);
    for (qsizetype i = 0; i < relayed.size(); ++i) {
        const QChar c = relayed[i];
        out += c;
        // Compares with the input, not with the output, so a run of three brackets gets two
        // joiners and no two stay adjacent.
        if ((c == u'[' || c == u']') && i + 1 < relayed.size() && relayed[i + 1] == c)
            out += QChar(0x2060); // word joiner
    }
    if (relayed.endsWith(u']'))
        out += QChar(0x2060);
    return out;
}

namespace {

// Images come before files, each list in its given order. The file name is free text, so brackets
// in it are split to keep it from ending the marker early.
QString attachmentMarkers(const OutgoingOptions& options) {
    QString out;
    for (const ImageAttachment& image : options.images)
        out += "[[IMG:" + image.mimeType + ";" + image.data + "]]";
    for (const FileAttachment& file : options.files)
        out += "[[FILE:" + neutraliseMarkers(file.name) + ";" + file.mimeType + ";" + file.data + "]]";
    return out;
}

// Starts with its own blank line so it can be appended straight to a system text; with no memory
// it adds nothing, not even the heading. Notes come from earlier agent replies and may hold
// brackets that would close the SYS marker around them.
QString memoryBlock(const QString& memory) {
    if (memory.isEmpty())
        return {};
    return QStringLiteral(
               "\n\n[Your saved memory for THIS conversation — notes you've kept in this thread:]\n") +
           neutraliseMarkers(memory);
}

} // namespace

// Builds the one string an agent receives, in one of two layouts chosen by gatewayType. In both,
// the session marker comes first and the user's text, neutralised, comes last.
QString assembleOutgoing(const QJsonObject& agent, const QString& text, const OutgoingOptions& options) {
    const QString sid = options.sessionId.isEmpty() ? QString() : "[[SID:" + options.sessionId + "]]";
    const QString body = neutraliseMarkers(text);
    const QString memory = memoryBlock(options.threadMemory);
    // This layout has no SYS marker and no persona: the extra system text and the memory stand as
    // plain paragraphs between the attachments and the body.
    if (agent.value("gatewayType").toString() == u"openclaw") {
        QString out = sid + attachmentMarkers(options);
        if (!options.systemExtra.isEmpty())
            out += options.systemExtra + "\n\n";
        // Trimming drops the blank line memoryBlock starts with, since the separator is added
        // after the block here.
        if (!memory.trimmed().isEmpty())
            out += memory.trimmed() + "\n\n";
        return out + body;
    }
    // The agent's own persona wins; the default one built from its name is used only when that is
    // missing or empty.
    QString system = agent.value("persona").toString();
    if (system.isEmpty())
        system = defaultPersona(agent.value("name").toString());
    if (!options.systemExtra.isEmpty())
        system = system.isEmpty() ? options.systemExtra : system + "\n\n" + options.systemExtra;
    system += memory;
    QString out = sid;
    if (agent.value("engine").toString() == u"pi")
        out += "[[HARNESS:pi]]";
    if (!system.isEmpty())
        out += "[[SYS:" + system + "]]";
    return out + attachmentMarkers(options) + body;
}

// Tells agents the three media markers. buildAgentReply accepts http as well as https, and splits
// a file's name off at the first bar.
QString instructionAttachments() {
    return QStringLiteral(" To send an image, video, or file back, put its public https URL in your reply as "
                          "[[OUT_IMG:https://…]] for an "
                          "image, [[OUT_VID:https://…]] for a video, or [[OUT_FILE:https://…/report.pdf]] "
                          "for a file like a PDF or HTML "
                          "page (add a name with [[OUT_FILE:https://…/x.pdf|My Report]]). The file must "
                          "already be at a public https URL "
                          "(upload it first if needed). Markers are hidden and shown as tappable media.");
}

// The double bar here is the separator buildAgentReply splits on; a question without options gets
// Approve and Deny there.
QString instructionAsk() {
    return QStringLiteral(" Before doing anything consequential or irreversible (running a command, "
                          "deleting/overwriting, spending, posting "
                          "externally), STOP and ask the user first: reply with [[ASK:your yes/no question]] "
                          "to show Approve/Deny buttons, "
                          "or [[ASK:your question||Option A||Option B]] for specific choices. Do NOT proceed "
                          "until they answer.");
}

QString instructionReact() {
    return QStringLiteral(
        " You CAN react to the user's last message with an emoji — include [[REACT:👍]] (any single emoji) "
        "anywhere in "
        "your reply and it appears as a reaction on their message. Use it naturally like a person would.");
}

// The name is inserted unchanged in each place, so the agent is told to write the mention exactly
// as the name was passed in.
QString instructionMention(const QString& n) {
    return " The human you're talking to is \"" + n +
           "\". If you need their attention when they may not be watching — a question, a decision, or "
           "\"it's done\" — "
           "@mention them by name (write @" +
           n +
           ") and they get a push notification on their phone. Use it only when it genuinely warrants a "
           "ping; don't @" +
           n + " in every message.";
}

QString instructionMemory() {
    return QStringLiteral(" You have a persistent memory. To remember a stable fact, preference, or decision "
                          "for future turns, include "
                          "[[MEMORY:the thing to remember]] anywhere in your reply — it is saved to your "
                          "memory and hidden from the chat. "
                          "Save sparingly: durable facts only, not chit-chat.");
}

QString instructionCanvas() {
    return QStringLiteral(" This thread has a shared canvas — a living document the team co-edits (plan, "
                          "spec, notes). To add to it, "
                          "include [[CANVAS:text to add]] in your reply (the text is appended to the canvas "
                          "and hidden from the chat). Use "
                          "it for durable artifacts, not chatter.");
}

QString instructionPlainText() {
    return QStringLiteral(" Reply in plain text only — this chat does NOT render Markdown. Do not use #, **, "
                          "*, backticks, or -/* bullet "
                          "markers (they appear as literal characters). Use plain sentences and line breaks; "
                          "a leading emoji or \"•\" is "
                          "fine for lists.");
}

// Each part starts with a space, so the untrimmed form can follow a sentence directly. The trimmed
// form has the same parts in the same order, but no leading space.
QString instructionTexts(const QString& userName, bool trimmed) {
    const QStringList parts{instructionAttachments(),     instructionAsk(),    instructionReact(),
                            instructionMention(userName), instructionMemory(), instructionCanvas(),
                            instructionPlainText()};
    if (!trimmed)
        return parts.join(QString());
    QStringList out;
    for (const QString& part : parts)
        out.append(part.trimmed());
    return out.join(u' ');
}

// ---- replies ----

namespace {
// Returns -1 for anything but a hex digit, which callers must test before combining two digits.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

// Takes the last path segment without query or fragment and decodes its percent escapes:
// "My%20Report.pdf?v=2" gives "My Report.pdf", as %20 is 2 * 16 + 0 = 32, a space. No path, an
// empty segment, a broken escape or invalid UTF-8 gives "file".
QString fileNameFromUrl(const QString& url) {
    QString path = url;
    const qsizetype cut = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0)
        path.truncate(cut);
    const qsizetype scheme = path.indexOf(QStringLiteral("://"));
    // The search starts after the three characters of "://", otherwise its slashes would pass for
    // the start of a path and the host would become the name.
    const qsizetype pathStart = path.indexOf(u'/', scheme < 0 ? 0 : scheme + 3);
    if (pathStart < 0)
        return QStringLiteral("file");
    const QString segment = path.mid(path.lastIndexOf(u'/') + 1);
    // Escapes are collected as bytes and decoded together at the end, because one character may
    // take several escapes: %C3%A9 is a single letter.
    QByteArray bytes;
    const QByteArray raw = segment.toUtf8();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            bytes += raw[i];
            continue;
        }
        const int high = i + 2 < raw.size() ? hexValue(raw[i + 1]) : -1;
        const int low = i + 2 < raw.size() ? hexValue(raw[i + 2]) : -1;
        if (high < 0 || low < 0)
            return QStringLiteral("file");
        bytes += char(high * 16 + low);
        i += 2;
    }
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Storing the result in a QString runs the decoding, so this must come before hasError is
    // asked.
    const QString name = decoder(bytes);
    if (decoder.hasError() || name.isEmpty())
        return QStringLiteral("file");
    return name;
}

namespace {

// A reaction is one short emoji text: no blank, no longer than the longest emoji sequences.
bool isReactionText(const QString& emoji) {
    // The size counts UTF-16 units, not visible characters: a simple thumbs-up already counts as
    // 2.
    if (emoji.isEmpty() || emoji.size() > kMaxReactionLength)
        return false;
    for (const QChar c : emoji)
        if (c.isSpace())
            return false;
    return true;
}

// Looks only at the scheme, in any letter case; data: and file: URLs and relative paths are
// refused.
bool isWebUrl(const QString& url) {
    return url.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
           url.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

// Removes every match of `pattern` from `text`, handing each one's first capture to `take`.
template <typename Take> void removeEach(QString& text, const QRegularExpression& pattern, Take take) {
    QString out;
    // Match positions refer to the original text, so the result is built apart and assigned at the
    // end. Text that becomes adjacent through a removal is not searched again in the same pass.
    qsizetype last = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        take(match.captured(1));
        last = match.capturedEnd();
    }
    out += QStringView(text).mid(last);
    text = out;
}

// Both forms end at "]]" and ignore letter case, but differ in what the content may hold. The
// multiline form allows single closing brackets, so [[MEMORY:use a[1] here]] captures "use a[1]
// here". The other form allows none, so [[REACT:a]b]] is no match and stays in the text. Line
// breaks are accepted by both, since a negated class matches them too.
QRegularExpression markerPattern(const char* name, bool multiline) {
    const QString content = multiline ? QStringLiteral("(.*?)\\]\\]") : QStringLiteral("([^\\]]*)\\]\\]");
    QRegularExpression::PatternOptions options = QRegularExpression::CaseInsensitiveOption;
    if (multiline)
        options |= QRegularExpression::DotMatchesEverythingOption;
    return QRegularExpression("\\[\\[" + QString::fromLatin1(name) + ":" + content, options);
}

} // namespace

// Works on a copy of the reply that shrinks as each kind of marker is taken out; what is left
// becomes the content. Storage is changed along the way, so calling it twice with one reply
// applies the effects twice, even when it returns nullopt.
std::optional<QJsonObject> buildAgentReply(RoomsStorage& storage, const QString& threadId,
                                           const QJsonObject& agent, const QString& raw,
                                           const ReplyContext& context) {
    static const QRegularExpression memoryMarker = markerPattern("MEMORY", true);
    static const QRegularExpression canvasMarker = markerPattern("CANVAS", true);
    static const QRegularExpression imageMarker = markerPattern("OUT_IMG", false);
    static const QRegularExpression videoMarker = markerPattern("OUT_VID", false);
    static const QRegularExpression fileMarker = markerPattern("OUT_FILE", false);
    static const QRegularExpression reactMarker = markerPattern("REACT", false);
    static const QRegularExpression askMarker = markerPattern("ASK", false);
    static const QRegularExpression manyBreaks(QStringLiteral("\n{3,}"));

    const QString agentId = agent.value("id").toString();
    QString text = raw;
    // Each kind of effect is stored once per reply, however many markers it has.
    QStringList memoryNotes, canvasNotes;
    removeEach(text, memoryMarker, [&](const QString& note) {
        if (!note.trimmed().isEmpty())
            memoryNotes.append(note.trimmed());
    });
    removeEach(text, canvasMarker, [&](const QString& note) {
        if (!note.trimmed().isEmpty())
            canvasNotes.append(note.trimmed());
    });
    // All notes go over in one call, in reply order; blank ones were dropped above, so an empty
    // marker stores nothing.
    if (!memoryNotes.isEmpty())
        storage.appendThreadMemoryNotes(threadId, agentId, memoryNotes);
    if (!canvasNotes.isEmpty())
        storage.appendCanvas(threadId, canvasNotes.join(u'\n'));

    QJsonArray images, videos, files;
    // A marker whose content is not a web URL is still removed from the text; it just adds no
    // image. Videos and files work the same way.
    removeEach(text, imageMarker, [&](const QString& content) {
        if (isWebUrl(content.trimmed()))
            images.append(content.trimmed());
    });
    removeEach(text, videoMarker, [&](const QString& content) {
        if (isWebUrl(content.trimmed()))
            videos.append(content.trimmed());
    });
    removeEach(text, fileMarker, [&](const QString& content) {
        const QString trimmed = content.trimmed();
        // Only the first bar separates, so later bars belong to the name. With no bar or a blank
        // name, the name is derived from the URL.
        const qsizetype bar = trimmed.indexOf(u'|');
        const QString url = (bar < 0 ? trimmed : trimmed.left(bar)).trimmed();
        if (!isWebUrl(url))
            return;
        const QString given = bar < 0 ? QString() : trimmed.mid(bar + 1).trimmed();
        // The name is kept with the message and offered when the file is saved: cleaned first.
        const QString name = markdown::cleanFileName(given.isEmpty() ? fileNameFromUrl(url) : given);
        files.append(QJsonObject{{"url", url}, {"name", name}});
    });
    QStringList reactions;
    removeEach(text, reactMarker, [&](const QString& content) {
        const QString emoji = content.trimmed();
        if (isReactionText(emoji) && !reactions.contains(emoji))
            reactions.append(emoji);
    });
    // Without a target message the reactions are dropped, though their markers are already gone
    // from the text.
    if (!reactions.isEmpty() && !context.reactTargetId.isEmpty())
        storage.addMessageReactions(threadId, context.reactTargetId, reactions);

    std::optional<QJsonObject> ask;
    const QRegularExpressionMatch askMatch = askMarker.match(text);
    if (askMatch.hasMatch()) {
        QStringList parts;
        // Blank parts are skipped and the first one left is the question: "Deploy?||Now||Later"
        // asks "Deploy?" with options Now and Later. An empty marker asks "Approve this?" with
        // Approve and Deny.
        for (const QString& part : askMatch.captured(1).split(QStringLiteral("||")))
            if (!part.trimmed().isEmpty())
                parts.append(part.trimmed());
        const QString question = parts.isEmpty() ? QStringLiteral("Approve this?") : parts.takeFirst();
        if (parts.isEmpty())
            parts = QStringList{"Approve", "Deny"};
        // At most four options are kept, and the defaults above ensure there is at least one.
        ask = QJsonObject{{"question", question}, {"options", QJsonArray::fromStringList(parts.mid(0, 4))}};
        text.remove(askMatch.capturedStart(), askMatch.capturedLength());
    }

    // Has to follow the removals: a marker between two blank lines leaves four line breaks behind,
    // which become two here.
    text.replace(manyBreaks, QStringLiteral("\n\n"));
    text = text.trimmed();
    // A reply of only memory, canvas or reaction markers has nothing to show, so no message is
    // made.
    if (text.isEmpty() && images.isEmpty() && videos.isEmpty() && files.isEmpty() && !ask)
        return std::nullopt;

    const QJsonValue avatar = agent.value("avatarUrl");
    // A data: avatar holds the picture itself and would be copied into each message, so null is
    // stored instead.
    const bool usableAvatar = avatar.isString() && !avatar.toString().startsWith(QStringLiteral("data:"));
    QJsonObject message{{"id", newAgentReplyId(storage.clock(), agentId)},
                        {"role", "assistant"},
                        {"content", text},
                        {"authorName", agent.value("name")},
                        {"authorColor", agent.value("color")},
                        {"authorAvatar", usableAvatar ? avatar : QJsonValue(QJsonValue::Null)}};
    // These keys exist only when they have content, so readers can test for the key alone.
    if (!images.isEmpty())
        message.insert("imageUris", images);
    if (!videos.isEmpty())
        message.insert("videoUris", videos);
    if (!files.isEmpty())
        message.insert("fileAttachments", files);
    if (ask)
        message.insert("ask", *ask);
    if (!context.delegatedBy.isEmpty())
        message.insert("delegatedBy", context.delegatedBy);
    return message;
}

} // namespace tandry::rooms
