#include "native/siri_state.h"

#include "native/debug_text.h"
#include "native/private_folder.h"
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

// A new, empty temporary file of mode 0600, whatever was left at its path: an earlier file, or a link placed
// there to have the snapshot written elsewhere, is taken away rather than written through.
int openFreshTemporary(const QByteArray& path) {
    if (::unlink(path.constData()) != 0 && errno != ENOENT)
        return -1;
    return ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// After a rename, the folder's entry too reaches the disk; a failure only weakens that promise.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::optional<QString> group_container() {
    const auto home = siri::homeFolder();
    if (!home)
        return std::nullopt;
    const QString path = QString::fromStdString(*home) + QStringLiteral("/Library/Group Containers/") +
                         QStringLiteral(TANDRY_APP_GROUP);
    if (!makePrivateFolder(path))
        return std::nullopt;
    return path;
}

std::optional<QString> writeSiriState(const QString& json, const std::optional<QString>& container,
                                      SyncFunction flushToDisk) {
    if (!flushToDisk)
        flushToDisk = &::fsync;
    const QByteArray bytes = json.toUtf8();
    std::optional<QString> error;
    if (!container) {
        error = QStringLiteral("no group container (entitlement not honored)");
    } else {
        const QByteArray tmpPath = QFile::encodeName(*container + QStringLiteral("/siri-state.json.tmp"));
        const QByteArray finalPath = QFile::encodeName(*container + QStringLiteral("/siri-state.json"));
        const int fd = openFreshTemporary(tmpPath);
        if (fd < 0) {
            error = QStringLiteral("open: ") + systemErrorText(errno);
        } else {
            // The creation mode passed the file-creation mask: make sure of 0600 before any byte lands.
            ::fchmod(fd, 0600);
            // The text is on the disk before it replaces the snapshot: after a crash the extension finds the
            // old snapshot or the new one, never an empty file.
            if (!writeAll(fd, bytes) || flushToDisk(fd) != 0) {
                error = QStringLiteral("write: ") + systemErrorText(errno);
            } else if (::rename(tmpPath.constData(), finalPath.constData()) != 0) {
                error = QStringLiteral("rename: ") + systemErrorText(errno);
            } else {
                syncFolder(*container);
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
