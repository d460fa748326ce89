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

// Takes the agents' bracket markers out of a message: images, videos and files (http(s) addresses only),
// reactions and the first question.
ParsedMedia parseOutMedia(QStringView text);

} // namespace tandry::markdown
