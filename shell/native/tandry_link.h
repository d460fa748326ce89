#pragma once

#include <QString>
#include <optional>

namespace tandry::shell {

// The client route a "tandry:" link opens: "tandry://new" -> "/new", "tandry://session/<id>" ->
// "/session/<id>". Anything else opens nothing.
std::optional<QString> routeForTandryLink(const QString& link);

} // namespace tandry::shell
