#include "native/siri_log.h"

#include <QDir>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace tandry::shell {

void siri_log(const QString& message) {
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return;
    const QString folder = QString::fromLocal8Bit(home) + QStringLiteral("/Library/Logs/Tandry");
    QDir().mkpath(folder); // errors ignored: the open below is what matters

    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/siri.log"));
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    const std::time_t now = std::time(nullptr);
    const QByteArray line =
        QByteArray::number(static_cast<qint64>(now < 0 ? 0 : now)) + ' ' + message.toUtf8() + '\n';
    qsizetype written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.constData() + written, static_cast<size_t>(line.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    ::close(fd);
}

} // namespace tandry::shell
