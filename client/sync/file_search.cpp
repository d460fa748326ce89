/*
 * Turns a text listing of paths into file and folder items, and finds items by fuzzy match on name
 * and path. The index hands the matcher one record per item in the same order, so a result's index
 * points straight into m_items.
 */
#include "sync/file_search.h"

#include <QSet>

namespace tandry {

QList<FileItem> fileItemsFromListing(const QString& listing) {
    QList<FileItem> files;
    QList<FileItem> folders;
    QSet<QString> seenFolders;
    for (QString line : listing.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const auto parts = line.split(u'/');
        // For "src/ui/a.cpp" the parent is "src/ui/", and the loop below adds the folders "src/"
        // and "src/ui/".
        const QString parent =
            parts.size() > 1 ? QStringList(parts.mid(0, parts.size() - 1)).join(u'/') + u'/' : QString();
        files.append({parts.last(), parent, line, QStringLiteral("file")});
        QString prefix;
        for (int i = 0; i + 1 < parts.size(); ++i) {
            const QString folderParent = prefix;
            prefix += parts[i] + u'/';
            // An empty part, as in "/etc/x", adds no folder but still extends the prefix, giving
            // "/etc/" under "/".
            if (parts[i].isEmpty() || seenFolders.contains(prefix))
                continue;
            seenFolders.insert(prefix);
            folders.append({parts[i] + u'/', folderParent, prefix, QStringLiteral("folder")});
        }
    }
    return files + folders;
}

FileIndex::FileIndex()
    : m_matcher({0.7, 0.3}) {
}

void FileIndex::setItems(QList<FileItem> items) {
    m_items = std::move(items);
    QList<QStringList> records;
    records.reserve(m_items.size());
    for (const auto& item : m_items)
        records.append({item.fileName, item.fullPath});
    m_matcher.setRecords(std::move(records));
}

QList<FileItem> FileIndex::search(const QString& query, int limit, double threshold) const {
    if (query.trimmed().isEmpty())
        return m_items.mid(0, qMax(0, limit));
    QList<FileItem> found;
    for (const auto& result : m_matcher.search(query, limit, threshold))
        found.append(m_items[result.index]);
    return found;
}

} // namespace tandry
