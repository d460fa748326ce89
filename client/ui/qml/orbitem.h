#pragma once

#include <QElapsedTimer>
#include <QQuickPaintedItem>
#include <QTimer>

#include "ui/orb.h"

#include <vector>

namespace tandry {

// Fills the dots of one frame, far to near, in canvas points.
void paintOrbDots(QPainter& painter, const std::vector<PaintedDot>& dots);

// The thinking orb's canvas. Draws the mode of `state` at a steady, modest rate (not every display frame: a
// glyph this small looks as smooth, and a window left open costs little) while it is visible on screen; a
// still frame at time 0.6 under reduced motion and at time 0 when paused.
class OrbItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(ThinkingOrbCanvas)
    // Not "state": that would hide every Item's state.
    Q_PROPERTY(QString orbState READ orbState WRITE setOrbState NOTIFY parametersChanged)
    Q_PROPERTY(bool dark MEMBER m_dark NOTIFY parametersChanged)
    Q_PROPERTY(qreal speed MEMBER m_speed NOTIFY parametersChanged)
    Q_PROPERTY(bool paused MEMBER m_paused NOTIFY parametersChanged)
    Q_PROPERTY(bool reducedMotion MEMBER m_reducedMotion NOTIFY parametersChanged)
    // Seconds of the clock the animation runs on; negative: the item's own clock. Tests set it.
    Q_PROPERTY(qreal clockSeconds MEMBER m_clockSeconds NOTIFY parametersChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)
    Q_PROPERTY(int framesDrawn READ framesDrawn NOTIFY framePainted)

public:
    explicit OrbItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    QString orbState() const { return m_state; }
    void setOrbState(const QString& state);
    // Frames are requested only while moving is allowed and the canvas can be seen.
    bool animating() const { return m_animating; }
    int framesDrawn() const { return m_frames; }
    // The time (seconds x speeds) the next frame draws.
    Q_INVOKABLE qreal frameTime() const;
    // Whether any part of the canvas lies inside the window and every clipping ancestor.
    Q_INVOKABLE bool isOnScreen() const;

Q_SIGNALS:
    void parametersChanged();
    void animatingChanged();
    void framePainted();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void onFrame();
    void reconsider();
    void limitTexture();

    QString m_state = QStringLiteral("working");
    bool m_dark = false;
    qreal m_speed = 1;
    bool m_paused = false;
    bool m_reducedMotion = false;
    qreal m_clockSeconds = -1;
    bool m_animating = false;
    int m_frames = 0;
    QElapsedTimer m_clock;
    QTimer m_frameTimer;
    QMetaObject::Connection m_frameConnection;
};

} // namespace tandry
