/*
 * Clears the process's dumpable flag through prctl and reports whether the kernel accepted the
 * change.
 */
#include "memory/core_dumps.h"

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace tandry::memory {

bool forbidCoreDumps() {
#if defined(__linux__)
    return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
#else
    return false;
#endif
}

} // namespace tandry::memory
