#pragma once

#include <QString>

namespace tandry::shell {

// Makes `path` and every missing folder on the way to it private to the user (0700); folders already there
// are left as they are. True when `path` is a folder afterwards.
bool makePrivateFolder(const QString& path);

} // namespace tandry::shell
