#pragma once

#include <QString>
#include <QStringView>

namespace tandry {

// Lines longer than this are never compared: such a pair scores 0.
inline constexpr int kMaxSimilarityLineLength = 2000;

// How alike an added line `a` is to a removed line `b`, from 0 up: the mean of the share of equal
// characters at equal positions and the share covered by common runs of 3 or more characters (the runs of
// `a` found in `b`, longest first and left to right, each kept only when no run kept before contains it).
double lineSimilarity(QStringView a, QStringView b);
// The same score when the caller already knows whether the two lines can share a run of 3 characters.
double lineSimilarity(QStringView a, QStringView b, bool mayShareRun);

// A quick test before the full score: false when `a` and `b` cannot share a run of 3 characters.
class TrigramSketch {
public:
    explicit TrigramSketch(QStringView text);
    bool mayShareRunWith(const TrigramSketch& other) const;

private:
    quint64 m_bits[4] = {0, 0, 0, 0};
};

} // namespace tandry
