#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tandry::composer {

constexpr int kMaxPickedImages = 25;
constexpr int kMaxImageWidth = 1568;
constexpr int kJpegQuality = 70;
constexpr qint64 kMaxFileBytes = 12582912; // 12 MiB

struct ImageAttachment {
    QString uri;  // what the thumbnail shows (the picked file)
    QString data; // base64 JPEG
};

struct FileAttachment {
    QString name;
    QString mimeType;
    QString data; // base64
};

// Attachments made from picked or dropped files, and the names of files too big to send.
struct PreparedAttachments {
    QList<ImageAttachment> images;
    QList<FileAttachment> files;
    QStringList tooBig;
};

// The picture scaled down to at most 1568 pixels wide (never enlarged), as base64 JPEG at quality 70; nullopt
// when it does not decode.
std::optional<QString> encodeImageForUpload(const QByteArray& bytes);

// Picked images: the first 25, each scaled and encoded; those that fail are skipped.
PreparedAttachments prepareImages(const QStringList& paths);
// Picked files: those over 12 MiB are noted in `tooBig`, unreadable ones skipped, the rest read as base64.
PreparedAttachments prepareFiles(const QStringList& paths);
// Dropped files: images become scaled images whatever their size; anything else (or an image that does not
// decode) is handled as a picked file.
PreparedAttachments prepareDropped(const QStringList& paths);

// The alert text for files left out: "Skipped (over 12 MB): a.pdf, b.zip"; empty when none.
QString skippedFilesMessage(const QStringList& names);

} // namespace tandry::composer
