#include "native/siri_log.h"

#include "native/write_all.h"
#include "siri/td_home.h"

#include <QDir>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace tandry::shell {

void siri_log(const QString& message) {
    const auto home = siri::homeFolder();
    if (!home)
        return;
    const QString folder = QString::fromStdString(*home) + QStringLiteral("/Library/Logs/Tandry");
    QDir().mkpath(folder); // errors ignored: the open below is what matters

    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/siri.log"));
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    const std::time_t now = std::time(nullptr);
    const QByteArray line =
        QByteArray::number(static_cast<qint64>(now < 0 ? 0 : now)) + ' ' + message.toUtf8() + '\n';
    writeAll(fd, line); // errors ignored: logging never disturbs the caller
    ::close(fd);
}

} // namespace tandry::shell
