/*
 * Draws a QR code from text. A new text or level rebuilds the matrix at once, while the layout is
 * worked out on each paint for the current size; a colour change only repaints.
 */
#include "qrcodeitem.h"

#include <QPainter>
#include <QPainterPath>

namespace tandry {

namespace {

// Goes clockwise from the top left; each edge stops one radius short of a rounded corner, and an
// arc fills the gap.
QPainterPath roundedRect(const QRShape& s) {
    QPainterPath path;
    const double r = s.radius, x = s.x, y = s.y, w = s.width, h = s.height;
    path.moveTo(x + (s.roundTopLeft ? r : 0), y);
    // With x 0, width 10 and radius 2, the edge ends at 8 and the arc's box spans 6 to 10. Qt
    // counts angles anticlockwise, so a sweep of -90 turns clockwise.
    path.lineTo(x + w - (s.roundTopRight ? r : 0), y);
    if (s.roundTopRight)
        path.arcTo(x + w - 2 * r, y, 2 * r, 2 * r, 90, -90);
    path.lineTo(x + w, y + h - (s.roundBottomRight ? r : 0));
    if (s.roundBottomRight)
        path.arcTo(x + w - 2 * r, y + h - 2 * r, 2 * r, 2 * r, 0, -90);
    path.lineTo(x + (s.roundBottomLeft ? r : 0), y + h);
    if (s.roundBottomLeft)
        path.arcTo(x, y + h - 2 * r, 2 * r, 2 * r, 270, -90);
    path.lineTo(x, y + (s.roundTopLeft ? r : 0));
    if (s.roundTopLeft)
        path.arcTo(x, y, 2 * r, 2 * r, 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace

QRCodeItem::QRCodeItem(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &QRCodeItem::colorsChanged, this, [this] { update(); });
}

void QRCodeItem::setQrData(const QString& data) {
    if (data == m_data)
        return;
    m_data = data;
    encode();
}

void QRCodeItem::setLevel(const QString& level) {
    if (level == m_level)
        return;
    m_level = level;
    encode();
}

void QRCodeItem::encode() {
    m_matrix = createQRMatrix(m_data.toUtf8(), m_level);
    Q_EMIT dataChanged();
    update();
}

void QRCodeItem::paint(QPainter* painter) {
    // The code is a square at the top left; a wider or taller item leaves the rest unpainted.
    const double size = std::min(width(), height());
    if (!m_matrix || size <= 0)
        return;
    const QRDrawing drawing = layoutQRCode(*m_matrix, size);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_background);
    painter->drawRoundedRect(QRectF(0, 0, size, size), drawing.backgroundRadius, drawing.backgroundRadius);
    // Light shapes are filled with the background colour over what is already drawn, so the order
    // of the shapes matters.
    for (const QRShape& shape : drawing.shapes)
        painter->fillPath(roundedRect(shape), shape.dark ? m_foreground : m_background);
}

} // namespace tandry
