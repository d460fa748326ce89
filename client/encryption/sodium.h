#pragma once

namespace tandry {

// Initialises libsodium once for the whole process; safe to call from any thread, any number of times.
// Every function of this library that touches libsodium calls it first, so callers need not.
void ensureSodium();

} // namespace tandry
