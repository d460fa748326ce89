#pragma once

#include <QString>

namespace tandry {

// Decisions of the shared components, kept here so that tests reach them without a window.

// A back arrow shows when the stack can go back and the route does not hide it, except on a tablet-class
// window at the first two levels of the stack (the sidebar navigates there). stackDepth counts from 1.
bool headerShowsBackArrow(bool canGoBack, bool hideBackButton, bool tabletLayout, int stackDepth);

// Title lines of a list row: one when it has a subtitle, else two.
int itemTitleLines(bool hasSubtitle);
// Subtitle lines (0 = unlimited): the given count (0 or less unlimited), else unlimited for a subtitle with a
// line break, else one.
int itemSubtitleLines(const QString& subtitle, bool hasSubtitleLines, int subtitleLines);
bool itemShowsChevron(bool pressable, bool showChevron, bool hasRightElement);
// The last row of a group never shows a divider; the others keep their own setting.
bool groupRowShowsDivider(int index, int count, bool rowWantsDivider);

// Rows a growing text field may take before it scrolls (24-point rows).
int multiTextInputMaxRows(double maxHeight);

struct RoundButtonMetrics {
    int height;
    int fontSize;
    int hitSlop;
};
// "large" (the default for anything else), "normal", "small".
RoundButtonMetrics roundButtonMetrics(const QString& size);

} // namespace tandry
