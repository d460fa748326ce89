#include "store/random_text.h"

#include <QRandomGenerator>

namespace tandry {

QString randomBase36(int length, const std::function<int()>& digit) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString text(length, Qt::Uninitialized);
    for (QChar& c : text)
        c = QLatin1Char(digits[(digit ? digit() : int(QRandomGenerator::global()->bounded(36))) % 36]);
    return text;
}

} // namespace tandry
