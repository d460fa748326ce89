#pragma once

#include <QByteArray>

#include <sys/types.h>

namespace tandry::shell {

using WriteFunction = ssize_t (*)(int fd, const void* data, size_t size);

// Writes every byte to `fd`, going on after short writes and interrupted calls. False on an error, with errno
// telling which; a write that takes nothing counts as one (EIO) rather than being tried for ever.
bool writeAll(int fd, const QByteArray& bytes, WriteFunction write = nullptr);

} // namespace tandry::shell
