#include "motionticker.h"

#include <QDateTime>
#include <QQuickWindow>

namespace tandry {

MotionTicker::MotionTicker(QQuickItem* parent)
    : QQuickItem(parent) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &MotionTicker::tick);
    connect(this, &QQuickItem::visibleChanged, this, &MotionTicker::reconsider);
}

void MotionTicker::setRunning(bool running) {
    if (running == m_running)
        return;
    m_running = running;
    reconsider();
    Q_EMIT runningChanged();
}

void MotionTicker::setReducedMotion(bool reduced) {
    if (reduced == m_reducedMotion)
        return;
    m_reducedMotion = reduced;
    reconsider();
    Q_EMIT reducedMotionChanged();
}

void MotionTicker::setInterval(int interval) {
    interval = std::max(interval, 16);
    if (interval == m_interval)
        return;
    m_interval = interval;
    if (m_timer.isActive())
        scheduleNext();
    Q_EMIT intervalChanged();
}

void MotionTicker::setSteps(int steps) {
    steps = std::max(steps, 1);
    if (steps == m_steps)
        return;
    m_steps = steps;
    if (m_step >= m_steps)
        setStep(0);
    Q_EMIT stepsChanged();
}

void MotionTicker::setStep(int step) {
    if (step == m_step)
        return;
    m_step = step;
    Q_EMIT stepChanged();
}

bool MotionTicker::isOnScreen(const QQuickItem* item) {
    const QQuickWindow* w = item ? item->window() : nullptr;
    if (!w || !w->isVisible() || !w->isExposed() || w->visibility() == QWindow::Minimized ||
        !item->isVisible())
        return false;
    QRectF seen =
        item->mapRectToScene(item->boundingRect()).intersected(QRectF(0, 0, w->width(), w->height()));
    for (const QQuickItem* p = item->parentItem(); p && !seen.isEmpty(); p = p->parentItem()) {
        if (p->clip())
            seen = seen.intersected(p->mapRectToScene(p->boundingRect()));
    }
    return !seen.isEmpty();
}

void MotionTicker::reconsider() {
    // The parent is what is drawn; the ticker itself has no size.
    const bool wanted = m_running && !m_reducedMotion && isVisible() && isOnScreen(parentItem());
    if (wanted == m_timer.isActive())
        return;
    if (wanted) {
        scheduleNext();
    } else {
        m_timer.stop();
        // Standing still shows the first step, the item at rest.
        setStep(0);
    }
    Q_EMIT tickingChanged();
}

void MotionTicker::scheduleNext() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    m_timer.start(int(m_interval - now % m_interval));
}

void MotionTicker::tick() {
    // Stepped by the wall clock, not by counting: a late wake-up (a busy machine) never puts tickers of the
    // same interval out of step with each other.
    const qint64 now = QDateTime::currentMSecsSinceEpoch() + 1;
    scheduleNext();
    reconsider();
    if (m_timer.isActive())
        setStep(int((now / m_interval) % m_steps));
}

void MotionTicker::followWindow(QQuickWindow* window) {
    for (const auto& c : std::as_const(m_windowConnections))
        disconnect(c);
    m_windowConnections.clear();
    m_window = window;
    if (!window)
        return;
    // A frame drawn for another reason may have brought the item back into view; a stopped ticker checks
    // then, a running one on its own steps.
    m_windowConnections << connect(window, &QQuickWindow::frameSwapped, this, [this] {
        if (!m_timer.isActive() && m_running && !m_reducedMotion)
            reconsider();
    });
    m_windowConnections << connect(window, &QWindow::visibilityChanged, this, &MotionTicker::reconsider);
    m_windowConnections << connect(window, &QWindow::visibleChanged, this, &MotionTicker::reconsider);
}

void MotionTicker::watchParent(QQuickItem* parent) {
    for (const auto& c : std::as_const(m_parentConnections))
        disconnect(c);
    m_parentConnections.clear();
    m_parent = parent;
    if (parent)
        m_parentConnections << connect(parent, &QQuickItem::visibleChanged, this, &MotionTicker::reconsider);
}

void MotionTicker::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange) {
        followWindow(data.window);
        reconsider();
    } else if (change == ItemParentHasChanged) {
        watchParent(data.item);
        reconsider();
    }
}

} // namespace tandry
