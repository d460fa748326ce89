/*
 * Builds font face names, turns them back into font properties, and sorts window and screen sizes
 * into named classes. The font getters join a family prefix and a style with a hyphen, and
 * fontFaceFor splits at that hyphen, so both sides must keep the same spelling. The size helpers
 * depend on their arguments alone and keep no state.
 */
#include "ui/layout.h"

#include <cmath>

namespace tandry {

namespace {
// A weight other than "italic" or "semiBold" gives Regular, so "bold" ends as
// "IBMPlexSans-Regular".
QString face(const char* prefix, const QString& weight) {
    const QString suffix = weight == u"italic"     ? QStringLiteral("Italic")
                           : weight == u"semiBold" ? QStringLiteral("SemiBold")
                                                   : QStringLiteral("Regular");
    return QLatin1String(prefix) + u'-' + suffix;
}
} // namespace

QString getDefaultFont(const QString& weight) {
    return face("IBMPlexSans", weight);
}
QString getMonoFont(const QString& weight) {
    return face("IBMPlexMono", weight);
}
QString getLogoFont() {
    return QStringLiteral("BricolageGrotesque-Bold");
}

FontFace fontFaceFor(const QString& faceName) {
    if (faceName == getLogoFont())
        return {QStringLiteral("Bricolage Grotesque"), 700, false};
    if (faceName == QLatin1String(kSpaceMonoFace))
        return {QStringLiteral("Space Mono"), 400, false};
    if (faceName == QLatin1String(kSystemMonoFace))
        return {QStringLiteral("monospace"), 400, false};
    // The hyphen is part of the test: a bare "IBMPlexMono" does not match and ends as regular
    // sans.
    const bool mono = faceName.startsWith(u"IBMPlexMono-");
    if (!mono && !faceName.startsWith(u"IBMPlexSans-"))
        return {QStringLiteral("IBM Plex Sans"), 400, false};
    const QString family = mono ? QStringLiteral("IBM Plex Mono") : QStringLiteral("IBM Plex Sans");
    const QStringView style = QStringView(faceName).mid(faceName.indexOf(u'-') + 1);
    if (style == u"SemiBold")
        return {family, 600, false};
    if (style == u"Italic")
        return {family, 400, true};
    return {family, 400, false};
}

QString breakpointFor(double widthPoints) {
    // Tested from the widest down, so each bound belongs to the larger class: 800 is "lg", 799.5
    // is "md".
    if (widthPoints >= 1200)
        return QStringLiteral("xl");
    if (widthPoints >= 800)
        return QStringLiteral("lg");
    if (widthPoints >= 500)
        return QStringLiteral("md");
    if (widthPoints >= 300)
        return QStringLiteral("sm");
    return QStringLiteral("xs");
}

QString determineLayoutType(double widthPoints, double heightPoints, double minShortSide) {
    return std::min(widthPoints, heightPoints) >= minShortSide ? QStringLiteral("tablet")
                                                               : QStringLiteral("phone");
}

DeviceDimensions calculateDeviceDimensions(double widthPoints, double heightPoints, double pointsPerInch) {
    const double w = widthPoints / pointsPerInch, h = heightPoints / pointsPerInch;
    // At 160 points per inch, 800 by 1280 points are 5 by 8 inches with a diagonal of about 9.43.
    return {w, h, std::sqrt(w * w + h * h)};
}

QString determineDeviceType(double diagonalInches, double tabletThresholdInches) {
    return diagonalInches >= tabletThresholdInches ? QStringLiteral("tablet") : QStringLiteral("phone");
}

} // namespace tandry
