#pragma once

#include "sync/fuzzy_matcher.h"

#include <QList>
#include <QString>

namespace tandry {

struct FileItem {
    QString fileName; // a folder's ends with "/"
    QString filePath; // the parent folders followed by "/"; empty at the root
    QString fullPath; // a folder's ends with "/"
    QString fileType; // "file" or "folder"
    bool operator==(const FileItem&) const = default;
};

// Files in listing order (one per non-empty line of a file listing), then every distinct folder above them.
QList<FileItem> fileItemsFromListing(const QString& listing);

// A session's file list with its fuzzy index (file name weighs 0.7, full path 0.3).
class FileIndex {
public:
    FileIndex();
    void setItems(QList<FileItem> items);
    const QList<FileItem>& items() const { return m_items; }
    // A blank query gives the first `limit` items; otherwise the best `limit` matches.
    QList<FileItem> search(const QString& query, int limit, double threshold = 0.3) const;

private:
    QList<FileItem> m_items;
    FuzzyMatcher m_matcher;
};

} // namespace tandry
