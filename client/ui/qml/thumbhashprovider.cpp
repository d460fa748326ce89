/*
 * Decodes the base64 hash in an image URL into a small picture, scaled to the requested size if
 * there is one. Input that cannot be decoded yields a single transparent pixel instead of a null
 * image, which Qt Quick would report as a failed load.
 */
#include "thumbhashprovider.h"

#include "ui/thumbhash.h"

#include <QImage>

namespace tandry {

QImage ThumbHashProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    // Hashes arrive in standard base64 (percent-encoded in the URL) or in its URL-safe alphabet.
    const QByteArray text = QByteArray::fromPercentEncoding(id.toLatin1());
    // Without the abort flag, "-" and "_" would be skipped silently and the URL-safe attempt never
    // made.
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        decoded = QByteArray::fromBase64Encoding(text, QByteArray::Base64UrlEncoding |
                                                           QByteArray::AbortOnBase64DecodingErrors);
    const auto image = decoded ? decodeThumbHash(*decoded) : std::nullopt;
    if (!image) {
        if (size)
            *size = QSize(1, 1);
        QImage blank(1, 1, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        return blank;
    }
    QImage picture(reinterpret_cast<const uchar*>(image->rgba.constData()), image->width, image->height,
                   image->width * 4, QImage::Format_RGBA8888);
    // The QImage above only borrows the decoded bytes, which end with this function, so the result
    // needs its own copy.
    QImage result = picture.copy();
    if (requestedSize.isValid() && !requestedSize.isEmpty())
        result = result.scaled(requestedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (size)
        *size = result.size();
    return result;
}

} // namespace tandry
