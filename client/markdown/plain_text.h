#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace tandry::markdown {

// The text without markdown: tables as lines of cells joined by " · ", fences and header, quote and emphasis
// marks removed, list marks as "• ", trimmed.
QString stripMarkdown(QStringView text);

struct OutFile {
    QString url;
    QString name;
    bool operator==(const OutFile&) const = default;
};
struct AskMarker {
    QString question;
    QStringList options;
    bool operator==(const AskMarker&) const = default;
};
struct ParsedMedia {
    QString text;
    QStringList imageUris;
    QStringList videoUris;
    QList<OutFile> files;
    std::optional<AskMarker> ask;
    QStringList react;
};

// A file name a peer or an agent gave, made safe to show and to save under: control and direction-changing
// characters dropped, path separators as "_", blanks and dots trimmed from both ends (so no "..", no hidden
// file), at most 120 characters; "file" when nothing is left.
QString cleanFileName(QStringView name);

// Takes the agents' bracket markers out of a message: images, videos and files (http(s) addresses only),
// reactions and the first question. File names come cleaned (cleanFileName).
ParsedMedia parseOutMedia(QStringView text);

} // namespace tandry::markdown
