#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

namespace tandry {

// What the device info screen reports, measured by the window.
struct DeviceMeasures {
    double windowWidth = 0, windowHeight = 0; // points
    double screenWidth = 0, screenHeight = 0; // points
    double pixelDensity = 1;                  // physical pixels per point
    double insetTop = 0, insetBottom = 0, insetLeft = 0, insetRight = 0;
    QString platform, platformVersion, appVersion, sdkVersion, buildNumber;
};

// The screen's groups: [{title, rows: [{title, detail}]}], the device type from the window's diagonal.
QVariantList deviceInfoGroups(const DeviceMeasures& measures);

// The groups for QML: the screen hands in what it measures; everything else is read here. The inputs and
// the outputs notify apart, so that a binding to one input never re-runs because another changed.
class DeviceInfoModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(double windowWidth MEMBER m_windowWidth NOTIFY measured)
    Q_PROPERTY(double windowHeight MEMBER m_windowHeight NOTIFY measured)
    Q_PROPERTY(double screenWidth MEMBER m_screenWidth NOTIFY measured)
    Q_PROPERTY(double screenHeight MEMBER m_screenHeight NOTIFY measured)
    Q_PROPERTY(double pixelDensity MEMBER m_pixelDensity NOTIFY measured)
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
    // The styling layer's view of the window: "xs" to "xl", "phone" or "tablet", "portrait" or "landscape".
    Q_PROPERTY(QString breakpoint READ breakpoint NOTIFY changed)
    Q_PROPERTY(QString layoutType READ layoutType NOTIFY changed)
    Q_PROPERTY(QString orientation READ orientation NOTIFY changed)
    Q_PROPERTY(QString windowSize READ windowSize NOTIFY changed)

public:
    explicit DeviceInfoModel(QObject* parent = nullptr);
    QVariantList groups() const;
    QString windowSize() const;
    QString breakpoint() const;
    QString layoutType() const;
    QString orientation() const;

signals:
    void measured(); // what the screen hands in
    void changed();  // what follows from it

private:
    double m_windowWidth = 0, m_windowHeight = 0, m_screenWidth = 0, m_screenHeight = 0, m_pixelDensity = 1;
};

} // namespace tandry
