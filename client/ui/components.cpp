/*
 * Turns flags, counts and strings into display decisions for headers, list rows, pull-to-refresh,
 * text fields, round buttons and avatars. Results depend on the arguments and constant tables
 * alone, so calls may come in any order. createHeader takes its arrow from headerShowsBackArrow,
 * and avatarLook takes its icon name from avatarIconFor, so a change to either helper shows up in
 * both places.
 */
#include "ui/components.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tandry {

bool headerShowsBackArrow(bool canGoBack, bool hideBackButton, bool tabletLayout, int stackDepth) {
    if (!canGoBack || hideBackButton)
        return false;
    return !(tabletLayout && stackDepth <= 2);
}

int itemTitleLines(bool hasSubtitle) {
    return hasSubtitle ? 1 : 2;
}

int itemSubtitleLines(const QString& subtitle, bool hasSubtitleLines, int subtitleLines) {
    if (hasSubtitleLines)
        return std::max(0, subtitleLines);
    return subtitle.contains(u'\n') ? 0 : 1;
}

bool itemShowsChevron(bool pressable, bool showChevron, bool hasRightElement) {
    return pressable && showChevron && !hasRightElement;
}

bool groupRowShowsDivider(int index, int count, bool rowWantsDivider) {
    return index < count - 1 && rowWantsDivider;
}

bool pullStartsRefresh(double pulledBy, bool refreshing) {
    return !refreshing && pulledBy >= kPullToRefreshDistance;
}

// Rounds down to whole rows but never below one: 100 gives 4, while 10 or a negative height gives
// 1.
int multiTextInputMaxRows(double maxHeight) {
    return std::max(1, int(std::floor(maxHeight / 24)));
}

RoundButtonMetrics roundButtonMetrics(const QString& size) {
    // Height plus twice the hit slop is 48 for each size: 32 + 16, 24 + 24, 48 + 0. Change the two
    // together to keep that sum.
    if (size == u"normal")
        return {32, 16, 8};
    if (size == u"small")
        return {24, 14, 12};
    return {48, 21, 0};
}

QString avatarIconFor(const QString& flavor) {
    static const QStringList known{"claude", "codex", "ccr", "gemini", "qwen", "pi"};
    if (flavor.isEmpty())
        return QStringLiteral("app");
    // The match is case-sensitive and untrimmed, so "Codex" falls back to claude.
    return known.contains(flavor) ? flavor : QStringLiteral("claude");
}

QString sessionAvatarFlavor(const QString& flavor) {
    // Blank text counts as missing. An unknown flavour passes through unchanged and is resolved
    // later by avatarIconFor.
    const QString trimmed = flavor.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("claude") : trimmed;
}

AvatarLook avatarLook(const QString& flavor, const QString& imageUrl) {
    if (flavor.isEmpty())
        return {imageUrl.isEmpty() ? QStringLiteral("app") : QStringLiteral("image"), {}, false, {}};
    // The flavour is not empty here, so the name is one of avatarIconFor's known ones, never
    // "app". Each of them except codex needs an entry in colors, or its icon gets an empty colour.
    const QString name = avatarIconFor(flavor);
    // Each agent's own colour; OpenAI's mark is drawn in the text colour so it reads in every theme.
    static const QHash<QString, QString> colors{{QStringLiteral("claude"), QStringLiteral("#D97757")},
                                                {QStringLiteral("ccr"), QStringLiteral("#2D5BFF")},
                                                {QStringLiteral("gemini"), QStringLiteral("#4285F4")},
                                                {QStringLiteral("qwen"), QStringLiteral("#615CED")},
                                                {QStringLiteral("pi"), QStringLiteral("#1F8A70")}};
    const bool textColor = name == u"codex";
    return {QStringLiteral("agent"), QStringLiteral("agents/") + name, textColor,
            textColor ? QString() : colors.value(name)};
}

std::optional<HeaderSpec> createHeader(const HeaderOptions& options, bool canGoBack, bool tabletLayout,
                                       int stackDepth) {
    if (!options.headerShown)
        return std::nullopt;
    HeaderSpec spec;
    spec.customTitle = options.headerTitleIsElement;
    if (!spec.customTitle)
        spec.title = options.headerTitle.isEmpty() ? options.title : options.headerTitle;
    spec.tint = options.headerTintColor.isEmpty() ? QStringLiteral("#000000") : options.headerTintColor;
    spec.subtitle = options.headerSubtitle;
    // headerBackVisible has the opposite sense of hideBackButton, hence the negation.
    spec.backArrow = headerShowsBackArrow(canGoBack, !options.headerBackVisible, tabletLayout, stackDepth);
    spec.shadowVisible = options.headerShadowVisible;
    spec.transparent = options.headerTransparent;
    return spec;
}

} // namespace tandry
