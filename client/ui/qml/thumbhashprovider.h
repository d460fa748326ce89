#pragma once

#include <QQuickImageProvider>

namespace tandry {

// "image://thumbhash/<the hash in base64, percent-encoded>": the blurred placeholder of an avatar.
class ThumbHashProvider : public QQuickImageProvider {
public:
    ThumbHashProvider()
        : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace tandry
