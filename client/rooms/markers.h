#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace tandry {

class RoomsStorage;

namespace rooms {

struct ImageAttachment {
    QString mimeType;
    QString data;     // base64
    QString localUri; // shown on the user's own message; never sent
};
struct FileAttachment {
    QString name;
    QString mimeType;
    QString data; // base64
};

struct OutgoingOptions {
    QString systemExtra;
    QString sessionId;
    QString threadMemory;
    QList<ImageAttachment> images;
    QList<FileAttachment> files;
};

// Text that other participants wrote (a user's message, a transcript, the canvas, a memory) is relayed
// to an agent inside a request whose control markers the agent's gateway reads. Breaking every "[[" and
// "]]" in it (and a bracket at either end) with an invisible joiner keeps it readable while no marker can
// be made or ended from it.
QString neutraliseMarkers(const QString& relayed);

// The request sent to `agent` (a RoomAgent record): control markers, attachments and the text.
QString assembleOutgoing(const QJsonObject& agent, const QString& text, const OutgoingOptions& options);

// The instruction texts that teach agents the reply markers, each starting with one blank.
QString instructionAttachments();
QString instructionAsk();
QString instructionReact();
QString instructionMention(const QString& userName);
QString instructionMemory();
QString instructionCanvas();
QString instructionPlainText();
// All seven in order, untrimmed and joined as they stand (channels) or trimmed and joined by blanks (direct
// threads).
QString instructionTexts(const QString& userName, bool trimmed);

// The longest reaction kept, in UTF-16 units (an emoji with skin tone and joiners fits easily).
constexpr int kMaxReactionLength = 32;

struct ReplyContext {
    QString reactTargetId; // message that gets the REACT reactions; empty for none
    QString delegatedBy;   // agent whose @mention brought this reply; empty for none
};

// Applies an agent reply's markers (memory, canvas, media, reactions, ask) and builds its message, or
// nullopt when nothing is left to show. The memory, canvas and reaction effects are stored either way.
std::optional<QJsonObject> buildAgentReply(RoomsStorage& storage, const QString& threadId,
                                           const QJsonObject& agent, const QString& raw,
                                           const ReplyContext& context = {});

// The display name of an OUT_FILE URL without one: its last path segment, percent-decoded, else "file".
QString fileNameFromUrl(const QString& url);

} // namespace rooms
} // namespace tandry
