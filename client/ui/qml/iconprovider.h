#pragma once

#include <QQuickImageProvider>

namespace tandry {

// Tinted SVG icons: "image://tandry-icon/<set>/<name>/<colour>", e.g. "ionicons/add/#ff000000". The SVGs are
// the compiled-in ones under :/Tandry/Ui/icons/; the shape is kept, every drawn pixel takes the colour.
class IconProvider : public QQuickImageProvider {
public:
    IconProvider()
        : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace tandry
