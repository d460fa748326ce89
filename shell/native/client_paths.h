#pragma once

#include <QString>

namespace tandry::shell {

// Where the client keeps its local documents (server address, the credentials' fallback file): the user's
// application-data folder for Tandry, created private to the user.
QString clientDataDir();

} // namespace tandry::shell
