#include "typographybridge.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace tandry {

QFont TypographyBridge::font(const QString& face, qreal pixelSize, qreal letterSpacing, int weight) const {
    const FontFace f = fontFaceFor(face);
    QFont font =
        f.family == u"monospace" ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont(f.family);
    font.setWeight(QFont::Weight(weight >= 0 ? weight : f.weight));
    font.setItalic(f.italic);
    if (pixelSize > 0)
        font.setPixelSize(qRound(pixelSize));
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

QString TypographyBridge::deviceType() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QStringLiteral("phone");
    const QSize size = screen->size();
    return determineDeviceType(calculateDeviceDimensions(size.width(), size.height()).diagonalInches);
}

} // namespace tandry
