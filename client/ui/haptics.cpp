/*
 * Both functions have empty bodies, so calling them changes nothing.
 */
#include "ui/haptics.h"

namespace tandry {

void hapticsLight() {
}

void hapticsError() {
}

} // namespace tandry
