#include "typographybridge.h"

#include "uisetup.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace tandry {

namespace {
// The family as the bundled files registered it: some name their family longer than the face is known by
// ("Bricolage Grotesque 96pt ExtraBold"), and asking for the short name would fall back to a system face.
QString registeredFamily(const QString& family) {
    const QStringList loaded = loadUiFonts();
    if (loaded.contains(family))
        return family;
    for (const QString& name : loaded)
        if (name.startsWith(family + u' '))
            return name;
    return family;
}
} // namespace

QFont TypographyBridge::font(const QString& face, qreal pixelSize, qreal letterSpacing, int weight) const {
    const FontFace f = fontFaceFor(face);
    QFont font = f.family == u"monospace" ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                          : QFont(registeredFamily(f.family));
    font.setFamilies({font.family(), QString::fromLatin1(kEmojiFamily)});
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
