#pragma once

namespace tandry {

// Touch feedback: a light tap for a completed gesture, a buzz for an error. Desktops have no haptic engine,
// so both do nothing here; screens call them where a phone would give feedback.
void hapticsLight();
void hapticsError();

} // namespace tandry
