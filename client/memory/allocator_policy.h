#pragma once

#include <cstddef>

namespace tandry::memory {

// Freed memory at the top of the heap is kept (up to this much) instead of going back to the system at once.
inline constexpr std::size_t kKeptFreeBytes = std::size_t(16) << 20;
// Blocks at least this large are mapped on their own and returned to the system as soon as they are freed.
inline constexpr std::size_t kOwnMappingBytes = std::size_t(8) << 20;

// Sets the allocator's policy for the whole process; call it first thing in main, before other threads start.
// Whether the allocator took it (false where the C library has no such settings).
bool applyAllocatorPolicy();

} // namespace tandry::memory
