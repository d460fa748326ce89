/*
 * Turns base64 text from messages into private files or plain bytes, and makes up the file names
 * for both. An attachment is decoded first, then expired copies are cleared, then the new one is
 * written. The folder set for attachments is one value for the whole process, held in a function's
 * static variable.
 */
#include "cards/attachment_files.h"

#include "connection/private_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

namespace tandry {

QString attachmentExtension(const QString& mimeType) {
    static const QHash<QString, QString> known{
        {"text/plain", "txt"},        {"text/markdown", "md"},    {"text/csv", "csv"},
        {"application/json", "json"}, {"application/pdf", "pdf"}, {"image/png", "png"},
        {"image/jpeg", "jpg"},        {"image/gif", "gif"},       {"image/webp", "webp"},
        {"application/zip", "zip"},   {"text/x-diff", "diff"},    {"application/xml", "xml"},
    };
    // Parameters and case are dropped before the lookup: "Text/Plain; charset=utf-8" becomes
    // "text/plain" and gives "txt". A type outside the table gives "bin".
    const QString base = mimeType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    return known.value(base, QStringLiteral("bin"));
}

namespace {

void removeOldCopies(const QString& folder) {
    // Age is taken from the modification time: a file last changed 3601 seconds ago goes, one
    // changed 3599 seconds ago stays. Subfolders are left alone.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-kAttachmentLifetimeSecs);
    QDir dir(folder);
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (file.lastModified().toUTC() < before)
            QFile::remove(file.absoluteFilePath());
    }
}

} // namespace

std::optional<QString> writeAttachment(const QString& folder, const QString& mimeType,
                                       const QString& base64) {
    // One illegal character fails the whole text instead of being skipped, so a damaged attachment
    // is never written in part.
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    removeOldCopies(folder);
    const QString name =
        QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.') + attachmentExtension(mimeType);
    const QString path = QDir(folder).filePath(name);
    if (!writePrivateFile(path, *decoded))
        return std::nullopt;
    return path;
}

namespace {

QString& chosenAttachmentFolder() {
    static QString folder;
    return folder;
}

} // namespace

void setAttachmentFolder(const QString& folder) {
    chosenAttachmentFolder() = folder;
}

// An empty path counts as not set, so setting one goes back to the shared folder.
QString attachmentFolder() {
    const QString& chosen = chosenAttachmentFolder();
    return chosen.isEmpty() ? sharedAttachmentFolder() : chosen;
}

QString sharedAttachmentFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/attachments");
}

std::optional<DataUrl> decodeDataUrl(const QString& url) {
    if (!url.startsWith(QLatin1String("data:")))
        return std::nullopt;
    const qsizetype comma = url.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    // The 5 skips "data:". In "data:image/png;base64,AAAA" the comma is at 21, so the header is
    // the 16 characters "image/png;base64".
    const QString header = url.mid(5, comma - 5);
    if (!header.endsWith(QLatin1String(";base64")))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(url.mid(comma + 1).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // The 7 is the length of ";base64", which leaves "image/png" as the type.
    return DataUrl{header.left(header.size() - 7), *decoded};
}

QString savedImageName(const QString& mimeType, qint64 nowMs) {
    QString extension = QStringLiteral("jpg");
    for (const char* word : {"png", "webp", "gif"})
        if (mimeType.contains(QLatin1String(word)))
            extension = QLatin1String(word);
    return QStringLiteral("tandry-%1.%2").arg(nowMs).arg(extension);
}

} // namespace tandry

namespace tandry {

QString savedImageNameFor(const QString& source, qint64 nowMs) {
    if (const auto image = decodeDataUrl(source))
        return savedImageName(image->mimeType, nowMs);
    const QUrl url(source);
    QString extension = QStringLiteral("jpg");
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) {
        // The path carries no query, so "/a/pic.PNG" gives "png" whatever follows it in the
        // address. A path without a dot comes back whole, matches nothing and keeps "jpg".
        const QString suffix = url.path().section(QLatin1Char('.'), -1).toLower();
        if (suffix == QLatin1String("png") || suffix == QLatin1String("webp") ||
            suffix == QLatin1String("gif"))
            extension = suffix;
    }
    return QStringLiteral("tandry-%1.%2").arg(nowMs).arg(extension);
}

} // namespace tandry
