#include "native/siri_log.h"

#include "native/private_folder.h"
#include "native/write_all.h"
#include "siri/td_home.h"

#include <QFile>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tandry::shell {

void siri_log(const QString& message) {
    const auto home = siri::homeFolder();
    if (!home)
        return;
    const QString folder = QString::fromStdString(*home) + QStringLiteral("/Library/Logs/Tandry");
    makePrivateFolder(folder); // errors ignored: the open below is what matters

    // Private to the user as every file the program keeps, and never written through a link put in its place.
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/siri.log"));
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && (info.st_mode & 0777) != 0600)
        ::fchmod(fd, 0600); // a log an earlier version made with the mask's mode
    const std::time_t now = std::time(nullptr);
    const QByteArray line =
        QByteArray::number(static_cast<qint64>(now < 0 ? 0 : now)) + ' ' + message.toUtf8() + '\n';
    writeAll(fd, line); // errors ignored: logging never disturbs the caller
    ::close(fd);
}

} // namespace tandry::shell
