#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace tandry {

// A low-rate clock for small status animations (a pulsing dot, a turning spinner, a running clock): it counts
// `step` round 0..steps-1 every `interval` ms, and only while it is wanted (`running`), motion is allowed
// (`reducedMotion` off) and its parent item can be seen in a shown, unminimised window. Each step asks the
// window for one frame, so a pulse costs a few frames a second instead of every display frame; and the steps
// fall on the wall clock's multiples of the interval, so that every ticker of an interval (and of its
// divisors) steps together, in one frame. Off screen it stops; the next frame the window draws for another
// reason (a scroll, say) checks again.
//   Rectangle { opacity: [1, 0.65, 0.3, 0.65][ticker.step]; MotionTicker { id: ticker; steps: 4 } }
class MotionTicker : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(bool reducedMotion READ reducedMotion WRITE setReducedMotion NOTIFY reducedMotionChanged)
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(int steps READ steps WRITE setSteps NOTIFY stepsChanged)
    Q_PROPERTY(int step READ step NOTIFY stepChanged)
    Q_PROPERTY(bool ticking READ ticking NOTIFY tickingChanged)

public:
    explicit MotionTicker(QQuickItem* parent = nullptr);

    bool running() const { return m_running; }
    void setRunning(bool running);
    bool reducedMotion() const { return m_reducedMotion; }
    void setReducedMotion(bool reduced);
    int interval() const { return m_interval; }
    void setInterval(int interval);
    int steps() const { return m_steps; }
    void setSteps(int steps);
    int step() const { return m_step; }
    // Whether the clock is counting now.
    bool ticking() const { return m_timer.isActive(); }

    // Whether any of `item` lies inside its shown, unminimised window and every clipping ancestor.
    static bool isOnScreen(const QQuickItem* item);

Q_SIGNALS:
    void runningChanged();
    void reducedMotionChanged();
    void intervalChanged();
    void stepsChanged();
    void stepChanged();
    void tickingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void reconsider();
    void tick();
    void setStep(int step);
    void scheduleNext();
    void followWindow(QQuickWindow* window);
    void watchParent(QQuickItem* parent);

    QTimer m_timer;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_parent;
    QList<QMetaObject::Connection> m_windowConnections;
    QList<QMetaObject::Connection> m_parentConnections;
    bool m_running = true;
    bool m_reducedMotion = false;
    int m_steps = 2;
    int m_interval = 250;
    int m_step = 0;
};

} // namespace tandry
