#pragma once

#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tandry::rooms {

// Turns picked or dropped local files into what a Rooms message carries: images at most 1568 pixels wide as
// JPEG (quality 0.7) in base64, at most ten a pick; other files as base64 with their type, skipping any over
// 12 MB. Also makes the square JPEG a picked avatar is stored as.
class RoomAttachments : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static constexpr int kMaxImages = 10;
    static constexpr int kMaxWidth = 1568;
    static constexpr qint64 kMaxFileBytes = 12582912;
    static constexpr int kAvatarWidth = 256;

    using QObject::QObject;
    // {images: [{mimeType, data, localUri}], files: [{name, mimeType, data}], skipped: [names over 12 MB],
    //  leftOut: [images past the tenth], notices: [{title, message}] to tell the user what was not attached}.
    // An image is resized, so only a file that is not one is held to the 12 MB.
    Q_INVOKABLE QVariantMap prepare(const QList<QUrl>& urls) const;
    // The alert text for skipped files, or "" when none.
    Q_INVOKABLE QString skippedText(const QStringList& names) const;
    // The picture at `file` as a Rooms avatar: the square whose left, top and side are the fractions `x` and
    // `side` of the picture's width and `y` of its height (as it shows, turned upright), cut to fit, 256
    // pixels wide, "data:image/jpeg;base64," and the JPEG (quality 0.7). "" when the file is not a picture
    // this program reads.
    Q_INVOKABLE QString avatarDataUri(const QUrl& file, qreal x, qreal y, qreal side) const;
};

} // namespace tandry::rooms
