#include "native/siri_state.h"

#include "native/debug_text.h"
#include "native/siri_log.h"
#include "native/write_all.h"
#include "siri/td_home.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tandry::shell {

namespace {

bool makeDirectory(const QString& path) {
    // Every missing folder on the way is made private to the user.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(current);
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::optional<QString> group_container() {
    const auto home = siri::homeFolder();
    if (!home)
        return std::nullopt;
    const QString path = QString::fromStdString(*home) + QStringLiteral("/Library/Group Containers/") +
                         QStringLiteral(TANDRY_APP_GROUP);
    if (!makeDirectory(path))
        return std::nullopt;
    return path;
}

std::optional<QString> writeSiriState(const QString& json, const std::optional<QString>& container) {
    const QByteArray bytes = json.toUtf8();
    std::optional<QString> error;
    if (!container) {
        error = QStringLiteral("no group container (entitlement not honored)");
    } else {
        const QByteArray tmpPath = QFile::encodeName(*container + QStringLiteral("/siri-state.json.tmp"));
        const QByteArray finalPath = QFile::encodeName(*container + QStringLiteral("/siri-state.json"));
        const int fd = ::open(tmpPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = QStringLiteral("open: ") + systemErrorText(errno);
        } else {
            // A leftover file may carry wider permissions: narrow them before any byte of the snapshot lands.
            ::fchmod(fd, 0600);
            if (!writeAll(fd, bytes)) {
                error = QStringLiteral("write: ") + systemErrorText(errno);
            } else if (::rename(tmpPath.constData(), finalPath.constData()) != 0) {
                error = QStringLiteral("rename: ") + systemErrorText(errno);
            }
            ::close(fd);
        }
    }
    siri_log(QStringLiteral("siri_write_state len=%1 -> %2")
                 .arg(bytes.size())
                 .arg(debugResult(error ? &*error : nullptr)));
    return error;
}

std::optional<QString> siri_write_state(const QString& json) {
    return writeSiriState(json, group_container());
}

void runAppGroupProbe(const std::optional<QString>& container) {
    QString outcome;
    if (!container) {
        outcome =
            QStringLiteral("Err(") + debugQuoted(QStringLiteral("no group container")) + QLatin1Char(')');
    } else {
        const QByteArray path = QFile::encodeName(*container + QStringLiteral("/.probe"));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        const bool ok = fd >= 0 && writeAll(fd, QByteArrayLiteral("ok"));
        const int savedErrno = errno;
        if (fd >= 0)
            ::close(fd);
        outcome = ok ? QStringLiteral("Ok(") + debugQuoted(*container) + QLatin1Char(')')
                     : QStringLiteral("Err(") + debugQuoted(systemErrorText(savedErrno)) + QLatin1Char(')');
    }
    siri_log(QStringLiteral("app start v0.1.0 group-folder probe -> ") + outcome);
}

void runAppGroupProbe() {
    runAppGroupProbe(group_container());
}

} // namespace tandry::shell
