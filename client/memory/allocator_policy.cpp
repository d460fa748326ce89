#include "memory/allocator_policy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tandry::memory {

// Memory for speed. glibc gives memory at the top of the heap back to the system once more than a few MB of
// it are free, and the next burst of allocations faults every page in again. A 1 MB reply parses into about
// 10 MB of small blocks; reparsing it faulted about 2,300 fresh pages each time, which on a virtual machine
// cost 7-15 times the parse itself (60 ms instead of 6 ms). Keeping up to 16 MB of freed memory costs at most
// that much resident memory after a peak, and nothing while the program stays small. Setting a threshold
// stops glibc from raising its own mapping threshold as it goes, so that is fixed here at 8 MB (half the kept
// amount, the ratio glibc keeps itself): smaller blocks come from the heap and are reused without faults,
// larger ones (decoded images) still go back as soon as they are freed.
bool applyAllocatorPolicy() {
#if defined(__GLIBC__)
    const bool kept = mallopt(M_TRIM_THRESHOLD, int(kKeptFreeBytes)) == 1;
    const bool mapped = mallopt(M_MMAP_THRESHOLD, int(kOwnMappingBytes)) == 1;
    return kept && mapped;
#else
    return false;
#endif
}

} // namespace tandry::memory
