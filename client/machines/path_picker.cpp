/*
 * Plain string helpers that turn typed path text into a folder to list, filter a listing into
 * completions and build the text that goes back into the input. The input is cut at its last "/":
 * the left part becomes the listed folder through folderToList, and the right part filters names
 * in folderSuggestions. A pressed name is joined on with a final "/", so the next split has the
 * pressed folder as its parent.
 */
#include "machines/path_picker.h"

#include <QJsonObject>

namespace tandry {

namespace {

QString homeOrDefault(const QString& homeDir) {
    return homeDir.isEmpty() ? QStringLiteral("/home") : homeDir;
}

} // namespace

PathInput splitPathInput(const QString& input) {
    const qsizetype slash = input.lastIndexOf(u'/');
    if (slash < 0)
        return {QString(), input};
    // "/srv/ap" gives "/srv" and "ap"; "/srv/" gives "/srv" and an empty partial, which every
    // folder name matches.
    const QString before = input.left(slash);
    return {before.isEmpty() ? QStringLiteral("/") : before, input.mid(slash + 1)};
}

QString folderToList(const QString& parent, const QString& homeDir) {
    if (!parent.isEmpty())
        return parent;
    return homeDir.isEmpty() ? QStringLiteral(".") : homeDir;
}

QStringList folderSuggestions(const QJsonArray& entries, const QString& partial) {
    QStringList folders;
    for (const QJsonValue& entry : entries) {
        if (entry[QStringLiteral("type")].toString() != u"directory")
            continue;
        const QString name = entry[QStringLiteral("name")].toString();
        // Only a real folder name completes the path into a folder.
        if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/'))
            continue;
        if (!name.startsWith(partial, Qt::CaseInsensitive))
            continue;
        folders << name;
        if (folders.size() == maxFolderSuggestions)
            break;
    }
    return folders;
}

QString inputForSuggestion(const QString& parent, const QString& folderName, const QString& homeDir) {
    // With a known home the call repeats once with a non-empty parent: "api" under "/home/al"
    // gives "/home/al/api/". Without one the result stays relative, "api/".
    if (parent.isEmpty())
        return homeDir.isEmpty() ? folderName + u'/' : inputForSuggestion(homeDir, folderName);
    // The root's folders read "/name/", not "//name/".
    const QString base = parent == u"/" ? QString() : parent;
    return base + u'/' + folderName + u'/';
}

QStringList suggestedPaths(const QString& homeDir) {
    const QString home = homeOrDefault(homeDir);
    return {home, home + QStringLiteral("/projects"), home + QStringLiteral("/Documents"),
            home + QStringLiteral("/Desktop")};
}

QString confirmedPath(const QString& input, const QString& homeDir) {
    QString path = input.trimmed();
    while (path.endsWith(u'/'))
        path.chop(1);
    return path.isEmpty() ? homeOrDefault(homeDir) : path;
}

} // namespace tandry
