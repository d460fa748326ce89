#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace tandry {

// A file someone sent in a message is opened from the user's private folder, under a name this program makes:
// never the sender's name (which may climb out of the folder or pick a program to run it), with an extension
// only from a short list of document types, and never executable.
QString attachmentExtension(const QString& mimeType);
// Writes the decoded bytes to <folder>/<random>.<extension> with mode 0600; the path, or nothing on failure
// (bad base64, unwritable folder). Copies opened earlier than `kAttachmentLifetimeSecs` ago are removed
// first: the viewer they were handed to has long read them, and decrypted files do not pile up on the disk.
constexpr qint64 kAttachmentLifetimeSecs = 3600;
std::optional<QString> writeAttachment(const QString& folder, const QString& mimeType, const QString& base64);

// Where the copies of the account in use go: a folder of the program's instance, which its root sets, so
// that instances never share their decrypted files and a sign-out can remove the account's. Until it is set,
// the shared folder below.
void setAttachmentFolder(const QString& folder);
QString attachmentFolder();
// The one folder in the user's cache where every instance kept its copies before each had its own.
QString sharedAttachmentFolder();

// An image given as a data address ("data:image/png;base64,..."): its type and bytes.
struct DataUrl {
    QString mimeType;
    QByteArray bytes;
};
std::optional<DataUrl> decodeDataUrl(const QString& url);
// "tandry-<milliseconds>.<png|webp|gif|jpg>" for the save dialog, from an image type.
QString savedImageName(const QString& mimeType, qint64 nowMs);
// The same from an image address: a data address by its type, an http(s) address by its path's extension.
QString savedImageNameFor(const QString& source, qint64 nowMs);

} // namespace tandry
