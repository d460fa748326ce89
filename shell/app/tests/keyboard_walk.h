#pragma once
// Walking the window as a person does, by keyboard and by mouse, for the tests of the real window.
#include "find_item.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>

#include <algorithm>

namespace tandry::testing {

// Whether `item` is `ancestor` or lies within it.
inline bool within(const QQuickItem* item, const QQuickItem* ancestor) {
    for (; item; item = item->parentItem())
        if (item == ancestor)
            return true;
    return false;
}

// A focus ring inside `item` that is shown.
inline bool showsRing(QQuickItem* item) {
    if (item->objectName() == QLatin1String("focusRing") && item->isVisible())
        return true;
    for (QQuickItem* child : item->childItems())
        if (showsRing(child))
            return true;
    return false;
}

// Presses Tab until one of the named controls has the keyboard; its name, or empty after `presses` presses.
inline QString tabToNext(QQuickWindow* window, const QStringList& names, int presses = 60) {
    for (int pressed = 0; pressed < presses; ++pressed) {
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem* focused = window->activeFocusItem();
        for (const QString& name : names)
            if (QQuickItem* control = findItem(window->contentItem(), name);
                control && within(focused, control))
                return name;
    }
    return {};
}

// Scrolls the list that holds `item` until the item is in view, as a person scrolls to what they want.
inline void scrollIntoView(QQuickItem* item) {
    for (QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
        auto* content = up->property("contentItem").value<QQuickItem*>();
        if (!content || !up->property("contentY").isValid() || !within(item, content))
            continue;
        const qreal top = item->mapToItem(content, QPointF(0, 0)).y();
        const qreal most = std::max<qreal>(0, up->property("contentHeight").toReal() - up->height());
        up->setProperty("contentY", std::clamp<qreal>(top - up->height() / 3, 0, most));
        return;
    }
}

// A click in the middle of `item`, scrolled into view first.
inline void clickItem(QQuickWindow* window, QQuickItem* item) {
    scrollIntoView(item);
    QTest::qWait(50); // the list settles where it was put
    QTest::mouseClick(window, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

} // namespace tandry::testing
