#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringList>

namespace tandry {

// The folder picker's input split at its last "/": the folder to list and the start of the name typed in it.
struct PathInput {
    QString parent;  // "/" for "/abc"; empty when the input has no "/"
    QString partial; // what follows the last "/"
    bool operator==(const PathInput&) const = default;
};
PathInput splitPathInput(const QString& input);

// The folder to list on the machine for a parent. For an empty one: the machine's home when it is known, else
// "." (the companion's current folder).
QString folderToList(const QString& parent, const QString& homeDir = {});

inline constexpr int maxFolderSuggestions = 50;

// The listed entries' folders whose name starts with `partial` (letter case ignored), at most 50, in the
// listing's order. `entries` is the directory listing's [{name, type}] array.
QStringList folderSuggestions(const QJsonArray& entries, const QString& partial);

// The input after pressing a suggested folder: the parent, "/", the name and a final "/". For an empty parent
// the folder is one of the listed folder's (see folderToList), so it completes inside that folder, never at
// the root.
QString inputForSuggestion(const QString& parent, const QString& folderName, const QString& homeDir = {});

// The home folder, then its projects, Documents and Desktop folders; "/home" without one.
QStringList suggestedPaths(const QString& homeDir);

// The folder handed back on confirm: the trimmed input without trailing "/"; the home folder (else "/home")
// when nothing is left.
QString confirmedPath(const QString& input, const QString& homeDir);

} // namespace tandry
