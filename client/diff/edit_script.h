#pragma once

#include <cstdint>
#include <vector>

namespace tandry {

// One run of a shortest edit script: `count` items kept, removed from the first sequence or added from the
// second.
struct EditRun {
    enum class Op : std::uint8_t { Equal, Remove, Add };
    Op op;
    int count;
};

// A shortest edit script turning `a` into `b` (Myers' O(ND) algorithm in linear space), as runs in order. The
// items are small non-negative ids (equal items, equal ids).
// Inside each stretch between two kept runs the removals come before the additions.
std::vector<EditRun> shortestEditScript(const std::vector<int>& a, const std::vector<int>& b);

} // namespace tandry
