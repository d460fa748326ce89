#include "diff/similarity.h"

#include <algorithm>
#include <vector>

namespace tandry {

namespace {

// The longest prefix of a[i..] found anywhere in b, for every i.
std::vector<int> longestRunsInto(QStringView a, QStringView b) {
    const int n = int(a.size());
    const int m = int(b.size());
    std::vector<int> best(std::size_t(n), 0);
    // next[j] = common prefix length of a[i+1..] and b[j..], row by row from the end of a.
    std::vector<int> next(std::size_t(m) + 1, 0), current(std::size_t(m) + 1, 0);
    for (int i = n - 1; i >= 0; --i) {
        int longest = 0;
        for (int j = m - 1; j >= 0; --j) {
            const int run = a[i] == b[j] ? next[std::size_t(j) + 1] + 1 : 0;
            current[std::size_t(j)] = run;
            longest = std::max(longest, run);
        }
        best[std::size_t(i)] = longest;
        std::swap(next, current);
    }
    return best;
}

double commonRunScore(QStringView a, QStringView b, int shorter, int longer) {
    const std::vector<int> runs = longestRunsInto(a, b);
    struct Kept {
        int start;
        int length;
    };
    std::vector<Kept> kept;
    int total = 0;
    const int n = int(a.size());
    for (int length = shorter; length >= 3; --length) {
        for (int i = 0; i + length <= n; ++i) {
            if (runs[std::size_t(i)] < length)
                continue; // a[i, i + length) does not occur in b
            const QStringView candidate = a.mid(i, length);
            bool contained = false;
            for (const Kept& run : kept) {
                // Text inside a kept run's own span is contained without a search.
                if ((i >= run.start && i + length <= run.start + run.length) ||
                    a.mid(run.start, run.length).contains(candidate)) {
                    contained = true;
                    break;
                }
            }
            if (!contained) {
                kept.push_back({i, length});
                total += length;
            }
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
    const double runs = mayShareRun && shorter >= 3 ? commonRunScore(a, b, shorter, longer) : 0.0;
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
