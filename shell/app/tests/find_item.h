#pragma once

#include <QQuickItem>
#include <QString>

namespace tandry::testing {

// The first item named `name` at or below `item` in the visual tree: a StackView's pages are reached through
// the visual tree, not always through QObject children.
inline QQuickItem* findItem(QQuickItem* item, const QString& name) {
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

// The first item named `name` that a person can see: the pages lower in the route stack stay built but
// hidden.
inline QQuickItem* findShown(QQuickItem* item, const QString& name) {
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findShown(child, name))
            return found;
    return nullptr;
}

} // namespace tandry::testing
