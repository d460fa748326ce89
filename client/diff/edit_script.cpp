#include "diff/edit_script.h"

#include <algorithm>

namespace tandry {

namespace {

struct Snake {
    int x, y, u, v; // from (x, y) to (u, v), all kept items
};

class Differ {
public:
    Differ(const std::vector<int>& a, const std::vector<int>& b, EditScriptOptions options)
        : m_a(a)
        , m_b(b)
        , m_stop(options.stop)
        , m_costLimit(options.costLimit > 0 ? options.costLimit : defaultCostLimit(a.size(), b.size())) {
        const std::size_t size = 2 * (a.size() + b.size()) + 4;
        m_forward.resize(size);
        m_backward.resize(size);
    }

    void run() { compare(0, int(m_a.size()), 0, int(m_b.size())); }
    std::vector<EditRun::Op>& ops() { return m_ops; }

private:
    void emit(EditRun::Op op, int count) { m_ops.insert(m_ops.end(), std::size_t(count), op); }
    bool stopped() const { return m_stop && m_stop->load(std::memory_order_relaxed); }

    void compare(int a0, int a1, int b0, int b1) {
        int prefix = 0;
        while (a0 < a1 && b0 < b1 && m_a[a0] == m_b[b0]) {
            ++a0;
            ++b0;
            ++prefix;
        }
        emit(EditRun::Op::Equal, prefix);
        int suffix = 0;
        while (a1 > a0 && b1 > b0 && m_a[a1 - 1] == m_b[b1 - 1]) {
            --a1;
            --b1;
            ++suffix;
        }
        if (a0 == a1) {
            emit(EditRun::Op::Add, b1 - b0);
        } else if (b0 == b1) {
            emit(EditRun::Op::Remove, a1 - a0);
        } else if (stopped()) {
            emit(EditRun::Op::Remove, a1 - a0);
            emit(EditRun::Op::Add, b1 - b0);
        } else {
            // Both sides differ at their ends, so at least two edits remain and both halves are smaller (a
            // split at the furthest point reached is never an end either).
            const Snake snake = middleSnake(a0, a1, b0, b1);
            compare(a0, snake.x, b0, snake.y);
            emit(EditRun::Op::Equal, snake.u - snake.x);
            compare(snake.u, a1, snake.v, b1);
        }
        emit(EditRun::Op::Equal, suffix);
    }

    // The middle snake of an optimal path through a[a0, a1) x b[b0, b1), in absolute coordinates.
    Snake middleSnake(int a0, int a1, int b0, int b1) {
        const int n = a1 - a0;
        const int m = b1 - b0;
        const int delta = n - m;
        const bool odd = (delta & 1) != 0;
        const int maxD = (n + m + 1) / 2;
        const int offset = maxD + 1;
        int* vf = m_forward.data() + offset;
        int* vb = m_backward.data() + offset;
        vf[1] = 0;
        vb[1] = 0;
        for (int d = 0; d <= maxD; ++d) {
            for (int k = -d; k <= d; k += 2) {
                int x = (k == -d || (k != d && vf[k - 1] < vf[k + 1])) ? vf[k + 1] : vf[k - 1] + 1;
                int y = x - k;
                const int xs = x, ys = y;
                while (x < n && y < m && m_a[a0 + x] == m_b[b0 + y]) {
                    ++x;
                    ++y;
                }
                vf[k] = x;
                const int kr = delta - k;
                if (odd && kr >= -(d - 1) && kr <= d - 1 && vf[k] + vb[kr] >= n)
                    return {a0 + xs, b0 + ys, a0 + x, b0 + y};
            }
            for (int k = -d; k <= d; k += 2) {
                int x = (k == -d || (k != d && vb[k - 1] < vb[k + 1])) ? vb[k + 1] : vb[k - 1] + 1;
                int y = x - k;
                const int xs = x, ys = y;
                while (x < n && y < m && m_a[a1 - 1 - x] == m_b[b1 - 1 - y]) {
                    ++x;
                    ++y;
                }
                vb[k] = x;
                const int kf = delta - k;
                if (!odd && kf >= -d && kf <= d && vb[k] + vf[kf] >= n)
                    return {a1 - x, b1 - y, a1 - xs, b1 - ys};
            }
            if (d >= m_costLimit || stopped())
                return furthestPoint(a0, a1, b0, b1, d);
        }
        return {a0, b0, a0, b0}; // not reached: a path always exists
    }

    // Too expensive: split where one of the two searches got furthest, so each half is smaller and the
    // halves' scripts together still turn one range into the other.
    Snake furthestPoint(int a0, int a1, int b0, int b1, int d) const {
        const int n = a1 - a0;
        const int m = b1 - b0;
        const int offset = (n + m + 1) / 2 + 1;
        // The point of diagonal k at x, brought inside the box; false when the diagonal misses the box.
        auto clamp = [n, m](int k, int x, int& outX, int& outY) {
            x = std::min(x, n);
            int y = x - k;
            if (y > m) {
                y = m;
                x = m + k;
            }
            if (x < 0 || y < 0)
                return false;
            outX = x;
            outY = y;
            return true;
        };
        int forwardBest = -1, fx = 0, fy = 0;
        int backwardBest = -1, bx = 0, by = 0;
        for (int k = -d; k <= d; k += 2) {
            int x, y;
            if (clamp(k, m_forward[std::size_t(offset + k)], x, y) && x + y > forwardBest && x + y < n + m) {
                forwardBest = x + y;
                fx = x;
                fy = y;
            }
            if (clamp(k, m_backward[std::size_t(offset + k)], x, y) && x + y > backwardBest &&
                x + y < n + m) {
                backwardBest = x + y;
                bx = n - x;
                by = m - y;
            }
        }
        if (forwardBest <= 0 && backwardBest <= 0) // cannot happen after a step; a middle split is valid too
            return {a0 + (n + 1) / 2, b0 + m / 2, a0 + (n + 1) / 2, b0 + m / 2};
        if (forwardBest >= backwardBest)
            return {a0 + fx, b0 + fy, a0 + fx, b0 + fy};
        return {a0 + bx, b0 + by, a0 + bx, b0 + by};
    }

    const std::vector<int>& m_a;
    const std::vector<int>& m_b;
    const std::atomic_bool* m_stop;
    int m_costLimit;
    std::vector<int> m_forward, m_backward;
    std::vector<EditRun::Op> m_ops;
};

} // namespace

namespace {

// Items found in only one sequence can never be kept, so the search runs without them (as GNU diff does)
// and they are put back as removals and additions; the script stays as short.
std::vector<EditRun::Op> editsWithoutUnmatchable(const std::vector<int>& a, const std::vector<int>& b,
                                                 EditScriptOptions options) {
    int largest = -1;
    for (const int x : a)
        largest = std::max(largest, x);
    for (const int x : b)
        largest = std::max(largest, x);
    std::vector<std::uint8_t> seen(std::size_t(largest) + 1, 0); // bit 1: in a, bit 2: in b
    for (const int x : a)
        seen[std::size_t(x)] |= 1;
    for (const int x : b)
        seen[std::size_t(x)] |= 2;
    std::vector<int> keptA, keptB;
    std::vector<std::size_t> fromA, fromB; // index in the filtered sequence -> index in the original
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (seen[std::size_t(a[i])] == 3) {
            keptA.push_back(a[i]);
            fromA.push_back(i);
        }
    }
    for (std::size_t j = 0; j < b.size(); ++j) {
        if (seen[std::size_t(b[j])] == 3) {
            keptB.push_back(b[j]);
            fromB.push_back(j);
        }
    }
    if (options.costLimit <= 0)
        options.costLimit = defaultCostLimit(a.size(), b.size());
    Differ differ(keptA, keptB, options);
    differ.run();
    std::vector<EditRun::Op> ops;
    ops.reserve(a.size() + b.size());
    std::size_t i = 0, j = 0, fi = 0, fj = 0; // original and filtered positions
    for (const EditRun::Op op : differ.ops()) {
        if (op == EditRun::Op::Remove) {
            ++fi;
        } else if (op == EditRun::Op::Add) {
            ++fj;
        } else {
            // Everything before this kept pair on either side is removed or added.
            for (; i < fromA[fi]; ++i)
                ops.push_back(EditRun::Op::Remove);
            for (; j < fromB[fj]; ++j)
                ops.push_back(EditRun::Op::Add);
            ops.push_back(EditRun::Op::Equal);
            ++i, ++j, ++fi, ++fj;
        }
    }
    for (; i < a.size(); ++i)
        ops.push_back(EditRun::Op::Remove);
    for (; j < b.size(); ++j)
        ops.push_back(EditRun::Op::Add);
    return ops;
}

} // namespace

int defaultCostLimit(std::size_t sizeA, std::size_t sizeB) {
    int limit = 1;
    for (std::size_t diagonals = sizeA + sizeB + 3; diagonals != 0; diagonals >>= 2)
        limit <<= 1;
    return std::max(limit, 4096);
}

std::vector<EditRun> shortestEditScript(const std::vector<int>& a, const std::vector<int>& b,
                                        EditScriptOptions options) {
    const std::vector<EditRun::Op> ops = editsWithoutUnmatchable(a, b, options);
    std::vector<EditRun> runs;
    auto push = [&runs](EditRun::Op op, int count) {
        if (count == 0)
            return;
        if (!runs.empty() && runs.back().op == op)
            runs.back().count += count;
        else
            runs.push_back({op, count});
    };
    std::size_t i = 0;
    while (i < ops.size()) {
        if (ops[i] == EditRun::Op::Equal) {
            std::size_t j = i;
            while (j < ops.size() && ops[j] == EditRun::Op::Equal)
                ++j;
            push(EditRun::Op::Equal, int(j - i));
            i = j;
            continue;
        }
        int removed = 0, added = 0;
        while (i < ops.size() && ops[i] != EditRun::Op::Equal) {
            (ops[i] == EditRun::Op::Remove ? removed : added)++;
            ++i;
        }
        push(EditRun::Op::Remove, removed);
        push(EditRun::Op::Add, added);
    }
    return runs;
}

} // namespace tandry
