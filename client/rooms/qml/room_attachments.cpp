/*
 * Reads local files into the base64 payloads of a Rooms message and into avatar data URIs, keeping
 * no state between calls. Pictures pass through readUpright, are shrunk or cropped, and are then
 * encoded by jpeg; a file whose picture cannot be decoded falls through to the plain file path
 * with its size limit. What goes over a limit is collected by name and turned into notices at the
 * end.
 */
#include "room_attachments.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>

#include <algorithm>

namespace tandry::rooms {

namespace {

// Applies the orientation stored in the file, so widths and crop fractions refer to the picture as
// seen. Gives a null image when decoding fails, which both callers test before using its size.
QImage readUpright(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();
}

// JPEG at quality 0.7; what is transparent comes out white, as it shows on the screens.
QByteArray jpeg(const QImage& image) {
    // RGB888 has no alpha channel, so the white fill has to come before the drawing for
    // transparent parts to blend onto it.
    QImage flat(image.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    // Painting must be finished before the image is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    flat.save(&buffer, "JPEG", 70);
    return bytes;
}

} // namespace

QVariantMap RoomAttachments::prepare(const QList<QUrl>& urls) const {
    QVariantList images, files, notices;
    QStringList skipped, leftOut;
    const QMimeDatabase mimes;
    for (const QUrl& url : urls) {
        // Remote URLs, folders and paths that do not exist are passed over and appear in none of
        // the lists.
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        if (!info.isFile())
            continue;
        const QString mime = mimes.mimeTypeForFile(info).name();
        if (mime.startsWith(u"image/")) {
            // Checked before decoding, so no time goes into pictures past the limit. Only pictures
            // that decoded count towards it.
            if (images.size() >= kMaxImages) {
                leftOut.append(info.fileName());
                continue;
            }
            QImage image = readUpright(info.filePath());
            if (!image.isNull()) {
                // Only the width is limited: 3136x2000 becomes 1568x1000, while 1000x5000 keeps
                // its size.
                if (image.width() > kMaxWidth)
                    image = image.scaledToWidth(kMaxWidth, Qt::SmoothTransformation);
                images.append(QVariantMap{{"mimeType", "image/jpeg"},
                                          {"data", QString::fromLatin1(jpeg(image).toBase64())},
                                          {"localUri", url.toString()}});
                continue;
            }
            // A picture this program cannot read goes as the file it is.
        }
        // Exactly 12582912 bytes (12 * 1024 * 1024) still passes. The limit is on the raw file;
        // base64 makes it about a third longer.
        if (info.size() > kMaxFileBytes) {
            skipped.append(info.fileName());
            continue;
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
    if (!skipped.isEmpty())
        notices.append(QVariantMap{{"title", "File too large"}, {"message", skippedText(skipped)}});
    if (!leftOut.isEmpty())
        notices.append(
            QVariantMap{{"title", "Too many images"},
                        {"message", QStringLiteral("Ten images can be added at a time. Left out: ") +
                                        leftOut.join(", ")}});
    return {{"images", images},
            {"files", files},
            {"skipped", skipped},
            {"leftOut", leftOut},
            {"notices", notices}};
}

QString RoomAttachments::skippedText(const QStringList& names) const {
    return names.isEmpty() ? QString()
                           : QStringLiteral("Skipped (over 12 MB): ") + names.join(QStringLiteral(", "));
}

QString RoomAttachments::avatarDataUri(const QUrl& file, qreal x, qreal y, qreal side) const {
    if (!file.isLocalFile())
        return {};
    // The null check has to precede the clamps below, whose bounds need a width and height of at
    // least 1.
    const QImage image = readUpright(file.toLocalFile());
    if (image.isNull())
        return {};
    // The square as asked, made to fit inside the picture.
    const int width = image.width();
    const int height = image.height();
    // The edge is fixed first, because the room left for the corner depends on it. For a 400x300
    // picture with side 0.9, x 0.5 and y 0.1, the edge goes from 360 to 300, left from 200 to 100
    // and top from 30 to 0.
    const int edge = std::clamp(qRound(side * width), 1, std::min(width, height));
    const int left = std::clamp(qRound(x * width), 0, width - edge);
    const int top = std::clamp(qRound(y * height), 0, height - edge);
    const QImage square =
        image.copy(left, top, edge, edge)
            .scaled(kAvatarWidth, kAvatarWidth, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg(square).toBase64());
}

} // namespace tandry::rooms
