#pragma once

#include <QQuickImageProvider>

namespace tandry {

// "image://thumbhash/<base64url of the hash>": the blurred placeholder of an avatar.
class ThumbHashProvider : public QQuickImageProvider {
public:
    ThumbHashProvider()
        : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace tandry
