/*
 * Ranks records of text fields against a query. setRecords() prepares lower-cased texts and their
 * length norms; search() parses the query once, scores the weighted fields through scoreParsed()
 * and scoreTerm(), and multiplies those that match into one score. A negative score means no match
 * at each of these steps, so it must be tested before any arithmetic.
 */
#include "sync/fuzzy_matcher.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tandry {

namespace {

enum class TermKind { Fuzzy, Include, Exact, Prefix, Suffix, NotInclude, NotPrefix, NotSuffix };

// The fewest insertions, deletions and substitutions that turn `pattern` into some part of `text`.
int fewestEditsToAnyPart(const QString& pattern, const QString& text) {
    // Walks the text one character at a time and keeps just two columns of the edit table, so
    // memory grows with the pattern alone. For "srch" in "search" the closest part is "arch", one
    // substitution away, so the result is 1.
    const int m = int(pattern.size());
    std::vector<int> previous(size_t(m) + 1), current(size_t(m) + 1);
    for (int i = 0; i <= m; ++i)
        previous[size_t(i)] = i;
    // Dropping the whole pattern costs m edits, so the result never exceeds m, even for an empty
    // text.
    int best = m;
    for (const QChar c : text) {
        // The zero lets a match begin at any character for free; taking the minimum after each
        // column lets it end anywhere.
        current[0] = 0;
        for (int i = 1; i <= m; ++i) {
            const int substitute = previous[size_t(i - 1)] + (pattern[i - 1] == c ? 0 : 1);
            current[size_t(i)] = std::min({substitute, previous[size_t(i)] + 1, current[size_t(i - 1)] + 1});
        }
        best = std::min(best, current[size_t(m)]);
        std::swap(previous, current);
    }
    return best;
}

// Falls as the word count grows: one word gives 1, four give 0.5. An empty text still splits into
// one piece, so the divisor is never zero.
double fieldNorm(const QString& text) {
    static const QRegularExpression spaces(QStringLiteral(" +"));
    const auto words = text.split(spaces).size();
    return std::round(1000.0 / std::sqrt(double(words))) / 1000.0;
}

} // namespace

struct FuzzyMatcher::Term {
    TermKind kind;
    QString text;
};

FuzzyMatcher::FuzzyMatcher(QList<double> weights, double threshold)
    : m_threshold(threshold) {
    // Scales the weights to sum to 1, so {2, 3} becomes {0.4, 0.6}; a total of zero gives zeros
    // instead of a division by it.
    double total = 0;
    for (double weight : weights)
        total += weight;
    for (double weight : weights)
        m_weights.append(total > 0 ? weight / total : 0);
}

void FuzzyMatcher::setRecords(QList<QStringList> records) {
    m_records.clear();
    m_fieldNorm.clear();
    m_records.reserve(records.size());
    for (auto& record : records) {
        QList<double> norms;
        for (auto& field : record) {
            norms.append(fieldNorm(field));
            field = field.toLower();
        }
        m_records.append(std::move(record));
        m_fieldNorm.append(norms);
    }
}

QList<FuzzyMatcher::Alternative> FuzzyMatcher::parse(const QString& query) const {
    static const QRegularExpression bar(QStringLiteral(" *\\| *"));
    static const QRegularExpression spaces(QStringLiteral(" +"));
    QList<Alternative> alternatives;
    for (const QString& part : query.trimmed().split(bar)) {
        Alternative terms;
        for (QString word : part.trimmed().split(spaces, Qt::SkipEmptyParts)) {
            word = word.toLower();
            Term term{TermKind::Fuzzy, word};
            const auto strip = [&](int front, int back) {
                return word.mid(front, word.size() - front - back);
            };
            // The order of these tests matters: "!^x" and "!x$" must be tried before the plain
            // "!x", which would take both. The length checks leave a lone operator such as "=" as
            // a fuzzy term, so no term's text is empty.
            if (word.size() > 1 && word.startsWith(u'='))
                term = {TermKind::Exact, strip(1, 0)};
            else if (word.size() > 1 && word.startsWith(u'\''))
                term = {TermKind::Include, strip(1, 0)};
            else if (word.size() > 2 && word.startsWith(QLatin1StringView("!^")))
                term = {TermKind::NotPrefix, strip(2, 0)};
            else if (word.size() > 2 && word.startsWith(u'!') && word.endsWith(u'$'))
                term = {TermKind::NotSuffix, strip(1, 1)};
            else if (word.size() > 1 && word.startsWith(u'!'))
                term = {TermKind::NotInclude, strip(1, 0)};
            else if (word.size() > 1 && word.startsWith(u'^'))
                term = {TermKind::Prefix, strip(1, 0)};
            else if (word.size() > 1 && word.endsWith(u'$'))
                term = {TermKind::Suffix, strip(0, 1)};
            terms.append(term);
        }
        // Drops blanks such as the middle of "a | | b", since scoreParsed() divides by the number
        // of terms.
        if (!terms.isEmpty())
            alternatives.append(terms);
    }
    return alternatives;
}

double FuzzyMatcher::scoreTerm(const Term& term, const QString& text, double threshold) const {
    constexpr double kNoMatch = -1;
    switch (term.kind) {
    case TermKind::Exact:
        return text == term.text ? 0 : kNoMatch;
    case TermKind::Include:
        return text.contains(term.text) ? 0 : kNoMatch;
    case TermKind::Prefix:
        return text.startsWith(term.text) ? 0 : kNoMatch;
    case TermKind::Suffix:
        return text.endsWith(term.text) ? 0 : kNoMatch;
    case TermKind::NotInclude:
        return text.contains(term.text) ? kNoMatch : 0;
    case TermKind::NotPrefix:
        return text.startsWith(term.text) ? kNoMatch : 0;
    case TermKind::NotSuffix:
        return text.endsWith(term.text) ? kNoMatch : 0;
    case TermKind::Fuzzy:
        break;
    }
    if (text == term.text)
        return 0;
    const double score = double(fewestEditsToAnyPart(term.text, text)) / double(term.text.size());
    if (score > threshold)
        return kNoMatch;
    return std::max(0.001, score); // a perfect score is kept for the whole text
}

// The first alternative whose terms all match decides, even if a later one would score lower. Its
// score is the mean of its terms: "srch ^se" on "search" gives (0.25 + 0) / 2 = 0.125.
double FuzzyMatcher::scoreParsed(const QList<Alternative>& alternatives, const QString& text,
                                 double threshold) const {
    for (const auto& terms : alternatives) {
        double total = 0;
        bool all = true;
        for (const auto& term : terms) {
            const double score = scoreTerm(term, text, threshold);
            if (score < 0) {
                all = false;
                break;
            }
            total += score;
        }
        if (all)
            return total / double(terms.size());
    }
    return -1;
}

double FuzzyMatcher::scoreText(const QString& query, const QString& text) const {
    return scoreParsed(parse(query), text.toLower(), m_threshold);
}

QList<FuzzyMatcher::Result> FuzzyMatcher::search(const QString& query, int limit,
                                                 std::optional<double> threshold) const {
    const auto alternatives = parse(query);
    QList<Result> results;
    if (alternatives.isEmpty() || limit <= 0)
        return results;
    for (int index = 0; index < m_records.size(); ++index) {
        const auto& fields = m_records[index];
        double total = 1;
        bool matched = false;
        for (int field = 0; field < fields.size() && field < m_weights.size(); ++field) {
            const double score = scoreParsed(alternatives, fields[field], threshold.value_or(m_threshold));
            if (score < 0)
                continue;
            matched = true;
            // A plain 0 would wipe out the other fields' share of the product, so a tiny positive
            // value takes its place.
            const double base =
                (score == 0 && m_weights[field] > 0) ? std::numeric_limits<double>::epsilon() : score;
            // A wordier text has a smaller norm, which pulls its factor towards 1. With weight
            // 0.7, norm 1 and score 0.25 the factor is about 0.38.
            total *= std::pow(base, m_weights[field] * m_fieldNorm[index][field]);
        }
        if (matched)
            results.append({index, total});
    }
    std::stable_sort(results.begin(), results.end(),
                     [](const Result& a, const Result& b) { return a.score < b.score; });
    if (results.size() > limit)
        results.resize(limit);
    return results;
}

} // namespace tandry
