/*
 * Repeats write() until the whole buffer is taken, moving on by the count each call returns; an
 * interrupted call is retried from the same position.
 */
#include "native/write_all.h"

#include <cerrno>
#include <unistd.h>

namespace tandry::shell {

bool writeAll(int fd, const QByteArray& bytes, WriteFunction write) {
    if (!write)
        write = &::write;
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            // A return of 0 sets no errno itself.
            errno = EIO;
            return false;
        }
        written += n;
    }
    return true;
}

} // namespace tandry::shell
