#include "orbitem.h"

#include "ui/orb.h"

#include <QDateTime>
#include <QPainter>
#include <QQuickWindow>

namespace tandry {

namespace {
// The time between the orb's frames while it moves (25 a second). Frames fall on the wall clock's multiples
// of it, so that several orbs on screen draw in the same frames of the window.
constexpr int kFrameMs = 40;
} // namespace

void paintOrbDots(QPainter& painter, const std::vector<PaintedDot>& dots) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const PaintedDot& d : dots) {
        QColor c(d.grey, d.grey, d.grey);
        c.setAlphaF(float(d.alpha));
        painter.setBrush(c);
        painter.drawEllipse(QPointF(d.x, d.y), d.r, d.r);
    }
}

OrbItem::OrbItem(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    m_clock.start();
    m_frameTimer.setSingleShot(true);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_frameTimer, &QTimer::timeout, this, &OrbItem::reconsider);
    connect(this, &OrbItem::parametersChanged, this, [this] {
        reconsider();
        update();
    });
    connect(this, &QQuickItem::visibleChanged, this, &OrbItem::reconsider);
}

void OrbItem::setOrbState(const QString& state) {
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT parametersChanged();
}

qreal OrbItem::frameTime() const {
    if (m_reducedMotion)
        return 0.6;
    if (m_paused)
        return 0;
    const qreal seconds = m_clockSeconds >= 0 ? m_clockSeconds : m_clock.elapsed() / 1000.0;
    return seconds * resolvePreset(m_state, int(width())).speed * m_speed;
}

bool OrbItem::isOnScreen() const {
    const QQuickWindow* w = window();
    if (!w || !w->isVisible() || !isVisible() || w->visibility() == QWindow::Minimized)
        return false;
    QRectF visible = mapRectToScene(boundingRect()).intersected(QRectF(0, 0, w->width(), w->height()));
    for (const QQuickItem* p = parentItem(); p && !visible.isEmpty(); p = p->parentItem())
        if (p->clip())
            visible = visible.intersected(p->mapRectToScene(p->boundingRect()));
    return !visible.isEmpty();
}

void OrbItem::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickPaintedItem::itemChange(change, data);
    if (change == ItemDevicePixelRatioHasChanged)
        limitTexture();
    if (change == ItemSceneChange) {
        limitTexture();
        disconnect(m_frameConnection);
        if (data.window)
            m_frameConnection = connect(data.window, &QQuickWindow::frameSwapped, this, &OrbItem::onFrame);
        reconsider();
    }
}

void OrbItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    limitTexture();
    reconsider();
}

void OrbItem::limitTexture() {
    // A few hundred dots need no more than twice the glyph's size in pixels, however dense the screen.
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const int side = orbTextureSide(std::min(width(), height()), ratio);
    setTextureSize(side > 0 ? QSize(side, side) : QSize());
}

void OrbItem::reconsider() {
    const bool animating = !m_paused && !m_reducedMotion && isOnScreen();
    if (animating != m_animating) {
        m_animating = animating;
        if (!m_animating)
            m_frameTimer.stop();
        Q_EMIT animatingChanged();
    }
    if (m_animating) {
        if (!m_frameTimer.isActive())
            m_frameTimer.start(int(kFrameMs - QDateTime::currentMSecsSinceEpoch() % kFrameMs));
        update();
    }
}

void OrbItem::onFrame() {
    // Scrolled out of view the orb stops asking for frames; a frame drawn for another reason (the scroll
    // that brings it back) starts it again. While it moves, its own timer checks on each of its frames.
    if (!m_animating)
        reconsider();
}

void OrbItem::paint(QPainter* painter) {
    const double size = std::min(width(), height());
    if (size <= 0 || !isOnScreen())
        return;
    const OrbPreset& preset = resolvePreset(m_state, int(size));
    const auto dots = paintDots(drawOrbMode(preset.mode, size, frameTime(), preset.opts), m_dark,
                                preset.opts.count("rMin") ? preset.opts.at("rMin") : 0.3);
    paintOrbDots(*painter, dots);
    ++m_frames;
    Q_EMIT framePainted();
}

} // namespace tandry
