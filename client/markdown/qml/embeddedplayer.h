#pragma once

namespace tandry {

// The markdown view's video players run the video service's player page in Qt WebEngine. The web engine draws
// through an OpenGL context shared with the windows', which has to be asked for before the application
// object is made (not where Qt Quick draws in software); its libraries themselves load only when a player is
// first pressed.
void prepareEmbeddedPlayers();

// Whether a pressed player can show the page here (else the video opens in the system browser): the shared
// context asked for before the application, the web engine's QML module installed, and its sandbox able to
// start. Chromium's sandbox does not run for root, and the engine then ends the whole program, unless whoever
// runs it turned the sandbox off (QTWEBENGINE_DISABLE_SANDBOX, or "--no-sandbox" among
// QTWEBENGINE_CHROMIUM_FLAGS).
bool embeddedPlayersAvailable();

} // namespace tandry
