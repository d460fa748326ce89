#pragma once

#include <QFile>
#include <QObject>
#include <QString>

namespace tandry::frame {

// A part of the window the platform reserves; only a vertical division moves the sidebar.
struct ReservedDivision {
    double x = 0;
    double width = 0;
    double height = 0;
};

// "tablet" when the shorter side is at least 600 points, else "phone".
bool isTabletWindow(double width, double height);
// The permanent sidebar shows signed in, on a tablet window, while it is not collapsed.
bool showsSidebar(bool signedIn, double width, double height, bool collapsed);
// The sidebar's width: a vertical division's x (rounded down) when there is one, else 30 % of the window
// width rounded down and kept between 250 and 360.
int sidebarWidth(double windowWidth, const ReservedDivision* division = nullptr);
// A count badge: nothing at 0 or below, "99+" above 99.
QString countBadge(int count);

// The same rules for QML.
class WindowRules : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE bool isTablet(double width, double height) const { return isTabletWindow(width, height); }
    Q_INVOKABLE bool showsSidebar(bool signedIn, double width, double height, bool collapsed) const {
        return frame::showsSidebar(signedIn, width, height, collapsed);
    }
    Q_INVOKABLE int sidebarWidth(double windowWidth) const { return frame::sidebarWidth(windowWidth); }
    Q_INVOKABLE QString countBadge(int count) const { return frame::countBadge(count); }
    // `url` (a qrc URL) when its module is compiled into the program, else empty.
    Q_INVOKABLE QString presentScreen(const QString& url) const {
        return QFile::exists(url.mid(3)) ? url : QString();
    }
};

} // namespace tandry::frame
