#include "typographybridge.h"

#include <QFontDatabase>

namespace tandry {

QFont TypographyBridge::font(const QString& face, qreal pixelSize) const {
    const FontFace f = fontFaceFor(face);
    QFont font =
        f.family == u"monospace" ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont(f.family);
    font.setWeight(QFont::Weight(f.weight));
    font.setItalic(f.italic);
    if (pixelSize > 0)
        font.setPixelSize(qRound(pixelSize));
    return font;
}

} // namespace tandry
