#include "composer/attachments.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QUrl>

namespace tandry::composer {

namespace {

QString mimeTypeOf(const QString& path) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    return type.isValid() && !type.isDefault() ? type.name() : QStringLiteral("application/octet-stream");
}

// Only plain files are read (links followed): a pipe or a device would block the worker or never end.
bool isPlainFile(const QFileInfo& info) {
    return info.isFile();
}

std::optional<QString> encodeImage(QIODevice* device) {
    QImageReader reader(device);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (image.width() > kMaxImageWidth)
        image = image.scaledToWidth(kMaxImageWidth, Qt::SmoothTransformation);
    if (image.hasAlphaChannel()) {
        // JPEG has no transparency: lay the picture on white rather than black.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < argb.height(); ++y) {
            const QRgb* from = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            QRgb* to = reinterpret_cast<QRgb*>(flat.scanLine(y));
            for (int x = 0; x < argb.width(); ++x) {
                const QRgb p = from[x];
                const int a = qAlpha(p);
                to[x] = qRgb(qRed(p) + 255 - a, qGreen(p) + 255 - a, qBlue(p) + 255 - a);
            }
        }
        image = flat;
    }
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "JPEG", kJpegQuality) || jpeg.isEmpty())
        return std::nullopt;
    return QString::fromLatin1(jpeg.toBase64());
}

// The picture is decoded from the file itself, never read into memory whole first.
std::optional<ImageAttachment> imageFrom(const QString& path) {
    if (!isPlainFile(QFileInfo(path)))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto data = encodeImage(&file);
    if (!data)
        return std::nullopt;
    return ImageAttachment{QUrl::fromLocalFile(path).toString(), *data};
}

// Adds the file, or notes its name when it is too big; an unreadable file, or one that is not a plain file,
// is left out. At most one byte past the limit is read, so a file that grows meanwhile is still refused.
void addFile(const QString& path, PreparedAttachments& out) {
    const QFileInfo info(path);
    if (!isPlainFile(info))
        return;
    if (info.size() > kMaxFileBytes) {
        out.tooBig.append(info.fileName());
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        out.tooBig.append(info.fileName());
        return;
    }
    out.files.append({info.fileName(), mimeTypeOf(path), QString::fromLatin1(bytes.toBase64())});
}

} // namespace

std::optional<QString> encodeImageForUpload(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return encodeImage(&buffer);
}

PreparedAttachments prepareImages(const QStringList& paths) {
    PreparedAttachments out;
    for (const QString& path : paths.mid(0, kMaxPickedImages))
        if (auto image = imageFrom(path))
            out.images.append(std::move(*image));
    return out;
}

PreparedAttachments prepareFiles(const QStringList& paths) {
    PreparedAttachments out;
    for (const QString& path : paths)
        addFile(path, out);
    return out;
}

PreparedAttachments prepareDropped(const QStringList& paths) {
    PreparedAttachments out;
    for (const QString& path : paths) {
        if (!isPlainFile(QFileInfo(path)))
            continue;
        if (mimeTypeOf(path).startsWith(u"image/")) {
            if (auto image = imageFrom(path)) {
                out.images.append(std::move(*image));
                continue;
            }
        }
        addFile(path, out);
    }
    return out;
}

QString skippedFilesMessage(const QStringList& names) {
    return names.isEmpty() ? QString()
                           : QStringLiteral("Skipped (over 12 MB): ") + names.join(QStringLiteral(", "));
}

} // namespace tandry::composer
