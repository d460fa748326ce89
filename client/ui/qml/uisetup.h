#pragma once

class QQmlEngine;
#include <QStringList>

namespace tandry {

// Prepares a QML engine for Tandry.Ui: the import path of the compiled-in modules, the fonts, the image
// providers (tinted icons, thumbhash placeholders, capped remote images) and the client's time limit on the
// engine's network requests. Call it before loading any QML.
void setUpUiEngine(QQmlEngine& engine);

// Qt's own controls (menus, the menu bar, dialogs of Qt's) draw in the kit's regular face with its emoji
// fallback, at the platform's size. Part of setUpUiEngine().
void useKitFaceInQtControls();

// Registers the compiled-in font faces once per process; returns the families the font database now knows.
// Waits for a registration started by startLoadingUiFonts(); a failed face only leaves the system fonts.
QStringList loadUiFonts();

// Starts registering the font faces on a worker thread, so that the program's other start-up work runs
// beside it; loadUiFonts() then waits only for what is left. Call it after the application object exists,
// and call loadUiFonts() before that object goes.
void startLoadingUiFonts();
// True once startLoadingUiFonts() has run: setUpUiEngine() then leaves the fonts to it.
bool loadingUiFontsInBackground();

} // namespace tandry
