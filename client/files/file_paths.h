#pragma once

#include <QByteArray>
#include <QString>

namespace tandry {

// The file route's `path` parameter: standard base64 of the path's UTF-8 bytes.
QString encodePathParameter(const QString& path);
// The path a `path` parameter names; a parameter that is not valid base64 of UTF-8 text is the path itself.
QString decodePathParameter(const QString& parameter);

// The last "/"-separated segment.
QString fileNameOf(const QString& path);

// Whether the extension (after the last ".", in lower case) marks a file that is never shown as text.
bool hasBinaryExtension(const QString& path);

// The highlighter's language for the extension, or an empty text for none.
QString highlightLanguageFor(const QString& path);

// A read file as the viewer shows it: binary (a NUL, or more than 10 % control characters other than tab,
// line feed and carriage return) or text decoded as UTF-8.
struct FileContent {
    bool isBinary = false;
    QString text;
};
FileContent classifyFileContent(const QByteArray& bytes);

// One shell word that stands for `text` literally, whatever characters it holds.
QString shellQuote(const QString& text);

// The shell command printing git's own diff of one path, working tree against the index: no program that
// the repository's settings name (external diff, text conversion, file-system monitor), no colours, the path
// a literal pathspec after "--" so that it can be neither an option nor a pattern, and quoted so that the
// shell runs nothing from it.
QString gitDiffCommand(const QString& path);

} // namespace tandry
