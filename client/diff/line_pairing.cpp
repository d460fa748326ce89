#include "diff/line_pairing.h"

#include <algorithm>

namespace tandry {

namespace {

constexpr double kPairingThreshold = 0.3;
// Bounded pairing: an in-place removed line at least this alike is taken without looking further.
constexpr double kClearlyAlike = 0.5;
// ... and so is one that shares this much of the longer line's text as a common beginning and end, which
// is told without scoring.
constexpr double kSameEnds = 0.8;

bool sharesEnds(QStringView a, QStringView b) {
    const qsizetype shorter = std::min(a.size(), b.size());
    const qsizetype longer = std::max(a.size(), b.size());
    qsizetype prefix = 0, suffix = 0;
    while (prefix < shorter && a[prefix] == b[prefix])
        ++prefix;
    while (suffix < shorter - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    return longer > 0 && double(prefix + suffix) >= kSameEnds * double(longer);
}
// Bounded pairing: how many unpaired removed lines around the place are scored, and how far the search for
// them may walk over lines paired already.
constexpr int kNearbyCandidates = 4;
constexpr int kNearbyReach = 64;
// ... and past how many characters scored for one added line (a score costs the product of the two lengths)
// no further candidate is scored: long lines are told against their own place and few others.
constexpr qint64 kNearbyCharacters = kNearbyCandidates * 256 * 256;

} // namespace

void LinePairer::Cost::removed(qsizetype length) {
    ++m_removedCount;
    if (length <= kMaxSimilarityLineLength)
        m_removedCharacters += length;
}

void LinePairer::Cost::added(qsizetype length) {
    m_comparisons += m_removedCount;
    if (length <= kMaxSimilarityLineLength)
        m_characters += m_removedCharacters * length;
}

LinePairer::LinePairer(bool bounded, int expectedRemoved)
    : m_bounded(bounded) {
    m_removed.reserve(std::size_t(std::max(expectedRemoved, 0)));
}

void LinePairer::addRemoved(const QString& content) {
    if (!m_bounded)
        m_unpaired.push_back(int(m_removed.size()));
    m_removed.push_back({content, TrigramSketch(content), false});
}

double LinePairer::score(const QString& content, const TrigramSketch& sketch, const Removed& removed) {
    ++m_comparisons;
    return lineSimilarity(content, removed.content, sketch.mayShareRunWith(removed.sketch));
}

int LinePairer::pairAdded(const QString& content, int inPlace) {
    if (m_removed.empty())
        return -1;
    const TrigramSketch sketch(content);
    const int partner = m_bounded ? pairNearby(content, sketch, inPlace) : pairExhaustively(content, sketch);
    if (partner >= 0)
        m_removed[std::size_t(partner)].paired = true;
    return partner;
}

int LinePairer::pairExhaustively(const QString& content, const TrigramSketch& sketch) {
    double best = kPairingThreshold;
    auto partner = m_unpaired.end();
    for (auto it = m_unpaired.begin(); it != m_unpaired.end(); ++it) {
        const double similarity = score(content, sketch, m_removed[std::size_t(*it)]);
        if (similarity > best) {
            best = similarity;
            partner = it;
        }
    }
    if (partner == m_unpaired.end())
        return -1;
    const int index = *partner;
    m_unpaired.erase(partner);
    return index;
}

int LinePairer::pairNearby(const QString& content, const TrigramSketch& sketch, int inPlace) {
    const int count = int(m_removed.size());
    const int centre = inPlace >= 0 && inPlace < count ? inPlace : count - 1;
    double best = kPairingThreshold;
    int partner = -1;
    auto consider = [&](int index) {
        const double similarity = score(content, sketch, m_removed[std::size_t(index)]);
        // Ties go to the earlier line, as in the exhaustive search.
        if (similarity > best || (similarity == best && partner > index && similarity > kPairingThreshold)) {
            best = similarity;
            partner = index;
        }
    };
    if (!m_removed[std::size_t(centre)].paired) {
        if (sharesEnds(content, m_removed[std::size_t(centre)].content))
            return centre;
        consider(centre);
        if (best >= kClearlyAlike)
            return partner;
    }
    // Lines too long to be scored cost nothing.
    auto cost = [&content](const Removed& removed) {
        return content.size() <= kMaxSimilarityLineLength &&
                       removed.content.size() <= kMaxSimilarityLineLength
                   ? qint64(content.size()) * removed.content.size()
                   : 0;
    };
    int scored = 0;
    qint64 characters = 0;
    if (!m_removed[std::size_t(centre)].paired)
        characters += cost(m_removed[std::size_t(centre)]);
    for (int step = 1; step <= kNearbyReach && scored < kNearbyCandidates && characters < kNearbyCharacters;
         ++step) {
        for (const int index : {centre - step, centre + step}) {
            if (index < 0 || index >= count || m_removed[std::size_t(index)].paired ||
                characters >= kNearbyCharacters)
                continue;
            consider(index);
            ++scored;
            characters += cost(m_removed[std::size_t(index)]);
        }
    }
    return partner;
}

} // namespace tandry
