#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

namespace bench {

// The process's resident memory in MiB, from /proc/self/statm (0 where it cannot be read).
inline double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

} // namespace bench
