/*
 * Pure functions of their arguments that shape the window: the shorter side separates tablet from
 * phone, and that answer gates the permanent sidebar.
 */
#include "frame/window_rules.h"

#include <algorithm>
#include <cmath>

namespace tandry::frame {

bool isTabletWindow(double width, double height) {
    return std::min(width, height) >= 600;
}

bool showsSidebar(bool signedIn, double width, double height, bool collapsed) {
    return signedIn && isTabletWindow(width, height) && !collapsed;
}

int sidebarWidth(double windowWidth, const ReservedDivision* division) {
    if (division && division->height > division->width && division->x > 0)
        return int(std::floor(division->x));
    // 1000 wide gives 300; 700 gives 210, raised to 250; 1400 gives 420, cut to 360.
    return std::clamp(int(std::floor(windowWidth * 0.3)), 250, 360);
}

QString countBadge(int count) {
    if (count <= 0)
        return {};
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

} // namespace tandry::frame
