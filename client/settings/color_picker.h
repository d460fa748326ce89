#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace tandry {

struct Hsv {
    double h = 270; // 0 .. 360
    double s = 70;  // 0 .. 100
    double v = 90;  // 0 .. 100
};

// "#rrggbb" of the colour, or "#8839ef" when it cannot be written out (a value that is not a number).
QString hsvToHex(const Hsv& hsv);
// The colour of "#rgb" or "#rrggbb" as HSV; none for any other text.
std::optional<Hsv> hexToHsv(const QString& hex);

// The colour picker's state: the panel sets saturation and value from a point, the bar the hue. Every
// change is reported at once as `picked(hex)`.
class ColorPickerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(double hue READ hue NOTIFY changed)
    Q_PROPERTY(double saturation READ saturation NOTIFY changed)
    Q_PROPERTY(double value READ value NOTIFY changed)
    Q_PROPERTY(QString hex READ hex NOTIFY changed)
    Q_PROPERTY(QString hueHex READ hueHex NOTIFY changed) // the hue at full saturation and value

public:
    using QObject::QObject;

    double hue() const { return m_hsv.h; }
    double saturation() const { return m_hsv.s; }
    double value() const { return m_hsv.v; }
    QString hex() const { return hsvToHex(m_hsv); }
    QString hueHex() const { return hsvToHex({m_hsv.h, 100, 100}); }

    // The start value: the text read as HSV, else {270, 70, 90}. Reports nothing.
    Q_INVOKABLE void setStart(const QString& hex);
    // saturation = 100 x (x / width), value = 100 x (1 - y / height), both clamped to 0 .. 100.
    Q_INVOKABLE void pickPanel(double x, double y, double width, double height);
    // hue = x / width x 360, clamped to 0 .. 360.
    Q_INVOKABLE void pickHue(double x, double width);

signals:
    void changed();
    void picked(const QString& hex);

private:
    void report();
    Hsv m_hsv;
};

} // namespace tandry
