/*
 * Renders a compiled-in SVG at the requested pixel size, then recolours it with the colour named
 * at the end of the id.
 */
#include "iconprovider.h"

#include <QColor>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace tandry {

QImage IconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    // The path has slashes of its own, so the last one marks the colour: "ionicons/add/#ff000000"
    // splits into "ionicons/add" and "#ff000000".
    const qsizetype colourAt = id.lastIndexOf(u'/');
    const QString path = id.left(colourAt);
    const QColor colour(id.mid(colourAt + 1));
    const QSize pixels = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(24, 24);
    if (size)
        *size = pixels;

    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QString file = QStringLiteral(":/Tandry/Ui/icons/%1.svg").arg(path);
    QSvgRenderer renderer(file);
    // An unknown icon still yields a transparent image of the full size rather than a null one.
    if (!renderer.isValid()) {
        qWarning("Unknown icon %s", qPrintable(path));
        return image;
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    // Ionicons draw some shapes as strokes with "currentColor": tinting the pixels covers both.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour.isValid() ? colour : QColor(Qt::black));
    return image;
}

} // namespace tandry
