#pragma once

#include "ui/palette.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace tandry {

// The 137 colour keys every theme fills, as dotted paths ("groupped.background"), in table order.
const QStringList& themeColorKeys();
// The index of a key in themeColorKeys(), or -1.
int themeColorIndex(QStringView key);
// The keys that carry the accent colour.
const QStringList& accentBearingKeys();

// One colour set. Every leaf is a CSS colour text except "shadow.opacity", a number written as text.
struct Theme {
    bool dark = false;
    std::vector<QString> values; // parallel to themeColorKeys()

    QString color(QStringView key) const;
    void setColor(QStringView key, const QString& value);
    double shadowOpacity() const;
    bool operator==(const Theme&) const = default;
};

Theme lightTheme();
Theme darkTheme();
Theme blackTheme();

Theme themeFromPalette(const Palette& palette);
// The named palette's theme, with its primary colour taken from the accent when one is given. An unknown id
// gives an empty theme.
Theme buildPaletteTheme(const QString& paletteId, const QString& accentName = {});
Theme buildCustomTheme(const QString& seedHex, bool dark);

} // namespace tandry
