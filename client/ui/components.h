#pragma once

#include <QString>

#include <optional>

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

// How far a list is pulled down past its top before letting go starts a refresh.
constexpr double kPullToRefreshDistance = 64;
// Letting go of a list pulled `pulledBy` points past its top starts a refresh, unless one is running.
bool pullStartsRefresh(double pulledBy, bool refreshing);

// Rows a growing text field may take before it scrolls (24-point rows).
int multiTextInputMaxRows(double maxHeight);

struct RoundButtonMetrics {
    int height;
    int fontSize;
    int hitSlop;
};
// "large" (the default for anything else), "normal", "small".
RoundButtonMetrics roundButtonMetrics(const QString& size);

// The icon an avatar shows: the agent's for a known flavour, Claude's for any other flavour, the app icon
// without one.
QString avatarIconFor(const QString& flavor);

// The flavour a session's avatar is drawn with: the session's own, else the default agent's ("claude"). Every
// session runs an agent, so no session shows the app icon; the session list, header, info and history agree.
QString sessionAvatarFlavor(const QString& flavor);

// What an avatar draws: an agent's icon for a flavour, else the image, else the app icon.
struct AvatarLook {
    QString kind; // "agent", "image" or "app"
    QString icon; // for "agent": the icon's name ("agents/claude", ...)
    // For "agent": the icon takes the theme's text colour (only Codex's does), else its own colour.
    bool iconInTextColor = false;
    QString iconColor;
};
AvatarLook avatarLook(const QString& flavor, const QString& imageUrl);

// A route's header options, as the navigator hands them over.
struct HeaderOptions {
    bool headerShown = true;
    QString headerTitle; // a text title; takes precedence over `title`
    // The route makes its own title element from its name and the tint; no text title is drawn.
    bool headerTitleIsElement = false;
    QString title;
    QString headerTintColor;
    QString headerSubtitle;
    bool headerBackVisible = true;
    bool headerShadowVisible = true;
    bool headerTransparent = false;
};

// What the header of a route shows.
struct HeaderSpec {
    QString title;            // empty: no title
    bool customTitle = false; // the route's own title element goes in the title's place
    QString tint;
    QString subtitle;
    bool backArrow = false;
    bool shadowVisible = true;
    bool transparent = false;
};

// Nothing when the route hides its header. stackDepth counts the screens of the stack from 1.
std::optional<HeaderSpec> createHeader(const HeaderOptions& options, bool canGoBack, bool tabletLayout,
                                       int stackDepth);

} // namespace tandry
