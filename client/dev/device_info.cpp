/*
 * Builds the device info screen's groups of titled rows from window measurements and the app
 * identity. QML writes the inputs, a changed input fires measured, the constructor's connection
 * passes that on as changed, and bindings then read the outputs again. groups() packs the members
 * and the identity into a DeviceMeasures for deviceInfoGroups, which formats them with small
 * helpers. Nothing derived is stored, so each read works from the current members.
 */
#include "dev/device_info.h"

#include "dev/app_identity.h"
#include "ui/layout.h"

#include <QVariantMap>
#include <cmath>

namespace tandry {

namespace {

QVariantMap row(const QString& title, const QString& detail) {
    return {{QStringLiteral("title"), title}, {QStringLiteral("detail"), detail}};
}

QVariantMap group(const QString& title, const QVariantList& rows) {
    return {{QStringLiteral("title"), title}, {QStringLiteral("rows"), rows}};
}

QString fixed(double value, int decimals) {
    // The 'f' format keeps trailing zeros: 6.1 with two decimals gives "6.10".
    return QString::number(value, 'f', decimals);
}

QString points(double value) {
    // The default format gives up to six significant digits without trailing zeros, so 800 reads
    // "800 pt" and 411.5 reads "411.5 pt".
    return QString::number(value) + QStringLiteral(" pt");
}

QString orNa(const QString& value) {
    return value.isEmpty() ? QStringLiteral("N/A") : value;
}

} // namespace

QVariantList deviceInfoGroups(const DeviceMeasures& m) {
    const DeviceDimensions inches = calculateDeviceDimensions(m.windowWidth, m.windowHeight);
    const bool tablet = determineDeviceType(inches.diagonalInches) == u"tablet";
    // Points times density, rounded to a whole pixel: 411.4 points at a density of 2.625 make
    // 1079.925, shown as "1080 px".
    const auto physical = [&](double pts) {
        return QString::number(std::lround(pts * m.pixelDensity)) + QStringLiteral(" px");
    };
    // Height over width, so a window of 400 by 800 gives "2.000" and an upright window lies above
    // 1. The model's width is 0 until QML hands one in, and the guard keeps that from becoming a
    // division by zero.
    const QString aspect =
        m.windowWidth > 0 ? fixed(m.windowHeight / m.windowWidth, 3) : QStringLiteral("N/A");
    return {
        group(QStringLiteral("Safe Area Insets"),
              {row(QStringLiteral("Top"), QString::number(m.insetTop) + QStringLiteral(" px")),
               row(QStringLiteral("Bottom"), QString::number(m.insetBottom) + QStringLiteral(" px")),
               row(QStringLiteral("Left"), QString::number(m.insetLeft) + QStringLiteral(" px")),
               row(QStringLiteral("Right"), QString::number(m.insetRight) + QStringLiteral(" px"))}),
        group(
            QStringLiteral("Device Detection"),
            {row(QStringLiteral("Device Type"), tablet ? QStringLiteral("Tablet") : QStringLiteral("Phone")),
             row(QStringLiteral("Diagonal"), fixed(inches.diagonalInches, 1) + QStringLiteral("\"")),
             row(QStringLiteral("Header Height"), points(kHeaderHeight)),
             row(QStringLiteral("Diagonal (inches)"), fixed(inches.diagonalInches, 2)),
             row(QStringLiteral("Width (inches)"), fixed(inches.widthInches, 2)),
             row(QStringLiteral("Height (inches)"), fixed(inches.heightInches, 2)),
             row(QStringLiteral("Pixel Density"), QString::number(m.pixelDensity)),
             row(QStringLiteral("Points per Inch"), QStringLiteral("160")),
             row(QStringLiteral("Layout Max Width"), points(kLayoutMaxWidth))}),
        group(QStringLiteral("Screen Dimensions"),
              {row(QStringLiteral("Window Width"), points(m.windowWidth)),
               row(QStringLiteral("Window Height"), points(m.windowHeight)),
               row(QStringLiteral("Screen Width"), points(m.screenWidth)),
               row(QStringLiteral("Screen Height"), points(m.screenHeight)),
               row(QStringLiteral("Physical Width"), physical(m.windowWidth)),
               row(QStringLiteral("Physical Height"), physical(m.windowHeight)),
               row(QStringLiteral("Aspect Ratio"), aspect)}),
        group(QStringLiteral("Platform Info"), {row(QStringLiteral("Platform"), m.platform),
                                                row(QStringLiteral("Version"), orNa(m.platformVersion))}),
        group(QStringLiteral("App Info"), {row(QStringLiteral("App Version"), orNa(m.appVersion)),
                                           row(QStringLiteral("SDK Version"), orNa(m.sdkVersion)),
                                           row(QStringLiteral("Build Number"), orNa(m.buildNumber))}),
    };
}

DeviceInfoModel::DeviceInfoModel(QObject* parent)
    : QObject(parent) {
    // One signal drives the other. Qt's setter for a MEMBER property emits measured only when the
    // written value differs, and without this connection no output binding would be told to run
    // again.
    connect(this, &DeviceInfoModel::measured, this, &DeviceInfoModel::changed);
}

QString DeviceInfoModel::windowSize() const {
    // Rounded for display only: 411.4 by 914.6 reads "411 × 915", while the other outputs work
    // from the unrounded members.
    return QString::number(std::lround(m_windowWidth)) + QStringLiteral(" × ") +
           QString::number(std::lround(m_windowHeight));
}

QVariantList DeviceInfoModel::groups() const {
    // One copy of the identity serves all the fields below, so the rows of one reading belong
    // together.
    const AppIdentity identity = appIdentity();
    DeviceMeasures measures;
    measures.windowWidth = m_windowWidth;
    measures.windowHeight = m_windowHeight;
    measures.screenWidth = m_screenWidth;
    measures.screenHeight = m_screenHeight;
    measures.pixelDensity = m_pixelDensity;
    measures.platform = identity.platform;
    measures.platformVersion = identity.platformVersion;
    measures.appVersion = identity.version;
    measures.sdkVersion = identity.sdkVersion;
    measures.buildNumber = identity.buildNumber;
    return deviceInfoGroups(measures);
}

QString DeviceInfoModel::breakpoint() const {
    // The width alone decides here, whereas layoutType() passes on both sides.
    return breakpointFor(m_windowWidth);
}

QString DeviceInfoModel::layoutType() const {
    return determineLayoutType(m_windowWidth, m_windowHeight);
}

QString DeviceInfoModel::orientation() const {
    // A square window counts as portrait, and so does the 0 by 0 window before the first
    // measurement.
    return m_windowHeight >= m_windowWidth ? QStringLiteral("portrait") : QStringLiteral("landscape");
}

} // namespace tandry
