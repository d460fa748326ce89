#include "encryption/sodium.h"

#include <sodium.h>

#include <cstdlib>

namespace tandry {

void ensureSodium() {
    // A function-local static is initialised exactly once, even under concurrent first calls.
    static const bool ready = [] {
        if (sodium_init() < 0)
            std::abort(); // no usable random source: nothing in this library can work safely
        return true;
    }();
    (void)ready;
}

} // namespace tandry
