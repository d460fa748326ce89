#pragma once

#include <QString>

namespace tandry {

// Font faces are addressed by face name ("IBMPlexSans-SemiBold"); weights are "regular", "italic",
// "semiBold".
QString getDefaultFont(const QString& weight = QStringLiteral("regular"));
QString getMonoFont(const QString& weight = QStringLiteral("regular"));
QString getLogoFont();
constexpr const char* kSpaceMonoFace = "SpaceMono";
constexpr const char* kSystemMonoFace = "monospace";
// The colour emoji family (Debian's fonts-noto-color-emoji). Every face falls back to it before the system's
// own fallbacks, some of which draw a few emoji as grey outlines (a heart, a check mark).
constexpr const char* kEmojiFamily = "Noto Color Emoji";

// What a face name means to the font database: its family, weight (CSS numbers) and slant. An unknown face
// name gives the regular sans face.
struct FontFace {
    QString family;
    int weight = 400;
    bool italic = false;
    bool operator==(const FontFace&) const = default;
};
FontFace fontFaceFor(const QString& faceName);

constexpr int kHeaderHeight = 56;
constexpr int kLayoutMaxWidth = 800;
constexpr int kLayoutHeaderMaxWidth = 800;
constexpr int kSplitLayoutMinShortSide = 600;
constexpr double kPointsPerInch = 160;
constexpr double kTabletThresholdInches = 9;

// "xs" from 0, "sm" from 300, "md" from 500, "lg" from 800, "xl" from 1200 points of window width.
QString breakpointFor(double widthPoints);

// "tablet" when the shorter side is at least minShortSide, else "phone".
QString determineLayoutType(double widthPoints, double heightPoints,
                            double minShortSide = kSplitLayoutMinShortSide);

struct DeviceDimensions {
    double widthInches = 0;
    double heightInches = 0;
    double diagonalInches = 0;
};
DeviceDimensions calculateDeviceDimensions(double widthPoints, double heightPoints,
                                           double pointsPerInch = kPointsPerInch);
QString determineDeviceType(double diagonalInches, double tabletThresholdInches = kTabletThresholdInches);

} // namespace tandry
