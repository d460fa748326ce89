#include "visiblespan.h"

#include <QQuickWindow>

#include <algorithm>

namespace tandry {

namespace {
// Without a window nothing is seen; a first screenful is made so that the item has a height to report.
constexpr qreal kWindowlessHeight = 1000;
} // namespace

VisibleSpan::VisibleSpan(QObject* parent)
    : QObject(parent) {
}

void VisibleSpan::setItem(QQuickItem* item) {
    if (m_item == item)
        return;
    if (m_item)
        disconnect(m_item, nullptr, this, nullptr);
    m_item = item;
    if (m_item) {
        // Later, not at once: the item's height follows what the span makes, and a change of both in one
        // binding would be a loop.
        connect(m_item, &QQuickItem::heightChanged, this, &VisibleSpan::updateLater);
        connect(m_item, &QQuickItem::visibleChanged, this, &VisibleSpan::updateLater);
        connect(m_item, &QQuickItem::windowChanged, this, [this] {
            followWindow();
            update();
        });
    }
    followWindow();
    update();
    Q_EMIT itemChanged();
}

void VisibleSpan::setMargin(qreal margin) {
    if (qFuzzyCompare(m_margin, margin))
        return;
    m_margin = margin;
    update();
    Q_EMIT marginChanged();
}

void VisibleSpan::followWindow() {
    QQuickWindow* window = m_item ? m_item->window() : nullptr;
    if (window == m_window)
        return;
    disconnect(m_frames);
    m_window = window;
    if (m_window)
        m_frames = connect(m_window, &QQuickWindow::afterAnimating, this, &VisibleSpan::update);
}

std::pair<qreal, qreal> VisibleSpan::span(qreal itemTop, qreal height, qreal windowHeight, qreal margin) {
    const qreal top = std::clamp(-itemTop - margin, qreal(0), height);
    const qreal bottom = std::clamp(windowHeight - itemTop + margin, top, height);
    return {top, bottom};
}

void VisibleSpan::updateLater() {
    if (m_updatePending)
        return;
    m_updatePending = true;
    QMetaObject::invokeMethod(this, &VisibleSpan::update, Qt::QueuedConnection);
}

void VisibleSpan::update() {
    m_updatePending = false;
    if (!m_item)
        return;
    // A hidden item keeps its span: its rows stay as they were until it shows again.
    if (m_window && !m_item->isVisible())
        return;
    const qreal height = m_item->height();
    const auto [top, bottom] =
        m_window ? span(m_item->mapToScene(QPointF(0, 0)).y(), height, m_window->height(), m_margin)
                 : span(0, height, kWindowlessHeight, 0);
    if (qFuzzyCompare(top + 1, m_top + 1) && qFuzzyCompare(bottom + 1, m_bottom + 1))
        return;
    m_top = top;
    m_bottom = bottom;
    Q_EMIT spanChanged();
}

} // namespace tandry
