#pragma once

#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tandry::rooms {

// Turns picked or dropped local files into what a Rooms message carries: images at most 1568 pixels wide as
// JPEG (quality 0.7) in base64, at most ten a pick; other files as base64 with their type, skipping any over
// 12 MB.
class RoomAttachments : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static constexpr int kMaxImages = 10;
    static constexpr int kMaxWidth = 1568;
    static constexpr qint64 kMaxFileBytes = 12582912;

    using QObject::QObject;
    // {images: [{mimeType, data, localUri}], files: [{name, mimeType, data}], skipped: [names]}
    Q_INVOKABLE QVariantMap prepare(const QList<QUrl>& urls) const;
    // The alert text for skipped files, or "" when none.
    Q_INVOKABLE QString skippedText(const QStringList& names) const;
};

} // namespace tandry::rooms
