#pragma once

#include "ui/layout.h"

#include <QObject>
#include <QQmlEngine>

namespace tandry {

// The one window class every screen reads ("tablet" or "phone"), decided from the area the client draws in:
// the app frame reports its size here (below the window's menu bar, which takes the rest), so that the
// frame's layout and the home screen's never disagree. One per engine, so one per window.
class WindowClass : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY changed)
    Q_PROPERTY(bool tablet READ tablet NOTIFY changed)
    Q_PROPERTY(QString layoutType READ layoutType NOTIFY changed)
    // Whether the frame shows its sidebar beside the screens: a screen with a list of its own (Rooms) leaves
    // it to the sidebar then.
    Q_PROPERTY(bool sidebarShown READ sidebarShown WRITE setSidebarShown NOTIFY sidebarShownChanged)

public:
    using QObject::QObject;

    double width() const { return m_width; }
    double height() const { return m_height; }
    void setWidth(double width) {
        if (width == m_width)
            return;
        m_width = width;
        emit changed();
    }
    void setHeight(double height) {
        if (height == m_height)
            return;
        m_height = height;
        emit changed();
    }
    bool sidebarShown() const { return m_sidebarShown; }
    void setSidebarShown(bool shown) {
        if (shown == m_sidebarShown)
            return;
        m_sidebarShown = shown;
        emit sidebarShownChanged();
    }
    QString layoutType() const { return determineLayoutType(m_width, m_height); }
    bool tablet() const { return layoutType() == QLatin1String("tablet"); }

signals:
    void changed();
    void sidebarShownChanged();

private:
    double m_width = 0;
    double m_height = 0;
    bool m_sidebarShown = false;
};

} // namespace tandry
