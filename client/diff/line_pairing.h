#pragma once

#include "diff/similarity.h"

#include <QString>
#include <vector>

namespace tandry {

// Finds, for each added line of a diff, the removed line it is shown against. Exhaustive: every removed line
// not yet paired is a candidate, and the most similar above 0.3 wins (the earliest among equals). Bounded,
// for diffs where that would cost too many comparisons: the removed line in the added line's own place is
// taken when it is clearly alike (four fifths of it a common beginning and end, or a score of 0.5), else the
// best of the few unpaired removed lines nearest that place.
class LinePairer {
public:
    explicit LinePairer(bool bounded, int expectedRemoved = 0);

    // Pairing every added line exhaustively costs about this many comparisons of `removedBefore` lines
    // for each of `added` lines; past kExhaustiveBudget a diff pairs bounded.
    static constexpr qint64 kExhaustiveBudget = 250000;
    // Scoring one pair takes time in proportion to the product of the two lines' lengths, so long lines
    // count by their characters as well: past this many (250,000 pairs of 64-character lines) a diff pairs
    // bounded too.
    static constexpr qint64 kExhaustiveCharacterBudget = kExhaustiveBudget * 64 * 64;

    // What pairing a diff exhaustively would cost, told its removed and added lines in order (an added line
    // is scored against every removed line before it); past either budget the diff pairs bounded. A line
    // too long to be scored adds no characters.
    class Cost {
    public:
        void removed(qsizetype length);
        void added(qsizetype length);
        bool tooCostly() const {
            return m_comparisons > kExhaustiveBudget || m_characters > kExhaustiveCharacterBudget;
        }
        qint64 removedCount() const { return m_removedCount; }

    private:
        qint64 m_removedCount = 0, m_removedCharacters = 0;
        qint64 m_comparisons = 0, m_characters = 0;
    };

    // The next removed line, in order.
    void addRemoved(const QString& content);
    // The index (in order of addRemoved) of the removed line paired with this added one, or -1. `inPlace`:
    // the removed line at the added line's own place (the same offset in its stretch of changes), or -1.
    int pairAdded(const QString& content, int inPlace);

    bool bounded() const { return m_bounded; }
    // How many pairs of lines were scored so far.
    qint64 comparisons() const { return m_comparisons; }

private:
    struct Removed {
        QString content;
        TrigramSketch sketch;
        bool paired = false;
    };
    double score(const QString& content, const TrigramSketch& sketch, const Removed& removed);
    int pairExhaustively(const QString& content, const TrigramSketch& sketch);
    int pairNearby(const QString& content, const TrigramSketch& sketch, int inPlace);

    bool m_bounded;
    std::vector<Removed> m_removed;
    std::vector<int> m_unpaired; // exhaustive mode: indexes of unpaired removed lines, in order
    qint64 m_comparisons = 0;
};

} // namespace tandry
