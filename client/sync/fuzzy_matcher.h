#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tandry {

// Weighted fuzzy search over records of text fields, case-insensitive, anywhere in the text.
//
// A query is one or more alternatives separated by "|"; an alternative is space-separated terms that must all
// match one field. Terms: "'x" contains x, "=x" is exactly x, "^x" starts with x, "x$" ends with x, "!x" does
// not contain x, "!^x" does not start with x, "!x$" does not end with x, anything else matches approximately.
// An approximate term scores its fewest edits against any part of the text divided by its length, and matches
// when that is at most the threshold; exact forms score 0. A record's score multiplies each matching field's
// score raised to the field's weight (lower is better).
class FuzzyMatcher {
public:
    struct Result {
        int index;
        double score;
    };

    FuzzyMatcher(QList<double> weights, double threshold = 0.3);

    // Each record holds one text per weight, in the same order.
    void setRecords(QList<QStringList> records);
    int recordCount() const { return int(m_records.size()); }

    // Matches sorted by score, then by record order; at most `limit`.
    QList<Result> search(const QString& query, int limit, std::optional<double> threshold = {}) const;

    // The score of `query` against one text, or a negative number when it does not match.
    double scoreText(const QString& query, const QString& text) const;

private:
    struct Term;
    using Alternative = QList<Term>;
    QList<Alternative> parse(const QString& query) const;
    double scoreParsed(const QList<Alternative>& alternatives, const QString& lowerText,
                       double threshold) const;
    double scoreTerm(const Term& term, const QString& lowerText, double threshold) const;

    QList<double> m_weights;
    double m_threshold;
    QList<QStringList> m_records;     // lower-cased
    QList<QList<double>> m_fieldNorm; // per record and field: 1 / sqrt(word count), to three places
};

} // namespace tandry
