#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tandry {

// The part of a tall item that its window shows, widened by `margin` above and below, in the item's own
// coordinates (clamped to its height). A view as tall as its content but placed inside another scroller
// makes only the rows of this span:
//   VisibleSpan { id: span; item: view }  ListView { y: span.top; height: span.bottom - span.top }
// It follows the item's place on every frame the window draws (scrolling an outer list moves no property
// of the item itself), and the item's height as soon as the event loop turns.
class VisibleSpan : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(qreal margin READ margin WRITE setMargin NOTIFY marginChanged)
    Q_PROPERTY(qreal top READ top NOTIFY spanChanged)
    Q_PROPERTY(qreal bottom READ bottom NOTIFY spanChanged)

public:
    explicit VisibleSpan(QObject* parent = nullptr);

    QQuickItem* item() const { return m_item; }
    void setItem(QQuickItem* item);
    qreal margin() const { return m_margin; }
    void setMargin(qreal margin);
    qreal top() const { return m_top; }
    qreal bottom() const { return m_bottom; }

    // The span of an item `height` tall whose top is at `itemTop` in a window `windowHeight` tall.
    static std::pair<qreal, qreal> span(qreal itemTop, qreal height, qreal windowHeight, qreal margin);

public Q_SLOTS:
    void update();

Q_SIGNALS:
    void itemChanged();
    void marginChanged();
    void spanChanged();

private:
    void followWindow();
    void updateLater();

    QPointer<QQuickItem> m_item;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frames;
    qreal m_margin = 300;
    qreal m_top = 0;
    qreal m_bottom = 0;
    bool m_updatePending = false;
};

} // namespace tandry
