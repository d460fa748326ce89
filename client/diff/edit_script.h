#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace tandry {

// One run of an edit script: `count` items kept, removed from the first sequence or added from the second.
struct EditRun {
    enum class Op : std::uint8_t { Equal, Remove, Add };
    Op op;
    int count;
};

struct EditScriptOptions {
    // Set from another thread to give up: the rest of the script is then plain removals and additions, still
    // valid but far from shortest.
    const std::atomic_bool* stop = nullptr;
    // How many edits one search may look at before it settles for the furthest point reached, as GNU diff
    // does; 0 chooses by the sequences' size (at least 4096, so ordinary inputs get a shortest script).
    int costLimit = 0;
};

// An edit script turning `a` into `b` (Myers' O(ND) algorithm in linear space), as runs in order: shortest
// unless a search goes past the cost limit, where the script stays valid but may be longer. The items are
// small non-negative ids (equal items, equal ids). Inside each stretch between two kept runs the removals
// come before the additions.
std::vector<EditRun> shortestEditScript(const std::vector<int>& a, const std::vector<int>& b,
                                        EditScriptOptions options = {});

// The cost limit GNU diff uses for sequences of these lengths: about twice the square root of their total
// size, at least 4096.
int defaultCostLimit(std::size_t sizeA, std::size_t sizeB);

} // namespace tandry
