#include "diff/similarity.h"

#include <algorithm>
#include <vector>

namespace tandry {

namespace {

// The longest prefix of a[i..] found anywhere in b, for every i, into `best`.
void longestRunsInto(QStringView a, QStringView b, std::vector<int>& best, std::vector<int>& rows) {
    const int n = int(a.size());
    const int m = int(b.size());
    const char16_t* const pa = a.utf16();
    const char16_t* const pb = b.utf16();
    best.assign(std::size_t(n), 0);
    // next[j] = common prefix length of a[i+1..] and b[j..], row by row from the end of a.
    rows.assign(2 * (std::size_t(m) + 1), 0);
    int* next = rows.data();
    int* current = next + m + 1;
    for (int i = n - 1; i >= 0; --i) {
        const char16_t c = pa[i];
        int longest = 0;
        for (int j = m - 1; j >= 0; --j) {
            const int run = c == pb[j] ? next[j + 1] + 1 : 0;
            current[j] = run;
            longest = std::max(longest, run);
        }
        best[std::size_t(i)] = longest;
        std::swap(next, current);
    }
}

// Substrings of a at one length are taken left to right, lengths longest first. A shorter substring starting
// where a longer one was considered is a prefix of it, so it is inside a kept run already; and a longer one
// is not in b. So each start position is considered once, at the length of its longest run into b.
double commonRunScore(QStringView a, QStringView b, int longer) {
    thread_local std::vector<int> runs, rows;
    thread_local std::vector<int> order;
    longestRunsInto(a, b, runs, rows);
    order.clear();
    for (int i = 0; i < int(runs.size()); ++i) {
        if (runs[std::size_t(i)] >= 3)
            order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](int x, int y) { return runs[std::size_t(x)] > runs[std::size_t(y)]; });
    struct Kept {
        int start;
        int length;
    };
    thread_local std::vector<Kept> kept;
    kept.clear();
    int total = 0;
    for (const int i : order) {
        const int length = runs[std::size_t(i)];
        const QStringView candidate = a.mid(i, length);
        bool contained = false;
        for (const Kept& run : kept) {
            // Text inside a kept run's own span is contained without a search.
            if ((i >= run.start && i + length <= run.start + run.length) ||
                (run.length >= length && a.mid(run.start, run.length).contains(candidate))) {
                contained = true;
                break;
            }
        }
        if (!contained) {
            kept.push_back({i, length});
            total += length;
        }
    }
    return double(total) / double(longer);
}

quint32 trigramHash(QChar a, QChar b, QChar c) {
    return (quint32(a.unicode()) * 31u * 31u + quint32(b.unicode()) * 31u + quint32(c.unicode())) & 255u;
}

} // namespace

double lineSimilarity(QStringView a, QStringView b) {
    return lineSimilarity(a, b, true);
}

double lineSimilarity(QStringView a, QStringView b, bool mayShareRun) {
    if (a == b)
        return 1;
    if (a.isEmpty() || b.isEmpty())
        return 0;
    const int longer = int(std::max(a.size(), b.size()));
    const int shorter = int(std::min(a.size(), b.size()));
    if (longer > kMaxSimilarityLineLength)
        return 0;
    int samePlace = 0;
    for (int i = 0; i < shorter; ++i) {
        if (a[i] == b[i])
            ++samePlace;
    }
    const double position = double(samePlace) / double(longer);
    const double runs = mayShareRun && shorter >= 3 ? commonRunScore(a, b, longer) : 0.0;
    return (position + runs) / 2;
}

TrigramSketch::TrigramSketch(QStringView text) {
    for (qsizetype i = 0; i + 2 < text.size(); ++i) {
        const quint32 bit = trigramHash(text[i], text[i + 1], text[i + 2]);
        m_bits[bit >> 6] |= quint64(1) << (bit & 63u);
    }
}

bool TrigramSketch::mayShareRunWith(const TrigramSketch& other) const {
    for (int i = 0; i < 4; ++i) {
        if (m_bits[i] & other.m_bits[i])
            return true;
    }
    return false;
}

} // namespace tandry
