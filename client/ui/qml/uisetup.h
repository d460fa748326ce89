#pragma once

class QQmlEngine;
#include <QStringList>

namespace tandry {

// Prepares a QML engine for Tandry.Ui: the import path of the compiled-in modules, the fonts and the image
// providers (tinted icons, thumbhash placeholders). Call it before loading any QML.
void setUpUiEngine(QQmlEngine& engine);

// Registers the compiled-in font faces once per process; returns the families the font database now knows.
QStringList loadUiFonts();

} // namespace tandry
