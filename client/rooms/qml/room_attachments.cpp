#include "room_attachments.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>

namespace tandry::rooms {

QVariantMap RoomAttachments::prepare(const QList<QUrl>& urls) const {
    QVariantList images, files;
    QStringList skipped;
    const QMimeDatabase mimes;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        if (!info.isFile())
            continue;
        if (info.size() > kMaxFileBytes) {
            skipped.append(info.fileName());
            continue;
        }
        const QString mime = mimes.mimeTypeForFile(info).name();
        if (mime.startsWith(u"image/") && images.size() < kMaxImages) {
            QImageReader reader(info.filePath());
            reader.setAutoTransform(true);
            QImage image = reader.read();
            if (!image.isNull()) {
                if (image.width() > kMaxWidth)
                    image = image.scaledToWidth(kMaxWidth, Qt::SmoothTransformation);
                QByteArray jpeg;
                QBuffer buffer(&jpeg);
                buffer.open(QIODevice::WriteOnly);
                image.convertToFormat(QImage::Format_RGB888).save(&buffer, "JPEG", 70);
                images.append(QVariantMap{{"mimeType", "image/jpeg"},
                                          {"data", QString::fromLatin1(jpeg.toBase64())},
                                          {"localUri", url.toString()}});
                continue;
            }
        }
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        files.append(QVariantMap{{"name", info.fileName()},
                                 {"mimeType", mime.isEmpty() || mime == u"application/octet-stream"
                                                  ? QStringLiteral("application/octet-stream")
                                                  : mime},
                                 {"data", QString::fromLatin1(file.readAll().toBase64())}});
    }
    return {{"images", images}, {"files", files}, {"skipped", skipped}};
}

QString RoomAttachments::skippedText(const QStringList& names) const {
    return names.isEmpty() ? QString()
                           : QStringLiteral("Skipped (over 12 MB): ") + names.join(QStringLiteral(", "));
}

} // namespace tandry::rooms
