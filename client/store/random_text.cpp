#include "store/random_text.h"

#include <QRandomGenerator>

namespace tandry {

QString randomBase36(int length, const std::function<int()>& digit) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString text(length, Qt::Uninitialized);
    if (!digit) {
        // Twelve digits from each 64-bit draw (36^12 < 2^64): a long session's thousands of ids otherwise
        // cost a locked draw per character.
        quint64 bits = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (i % 12 == 0)
                bits = QRandomGenerator::global()->generate64();
            text[i] = QLatin1Char(digits[bits % 36]);
            bits /= 36;
        }
        return text;
    }
    for (QChar& c : text)
        c = QLatin1Char(digits[digit() % 36]);
    return text;
}

} // namespace tandry
