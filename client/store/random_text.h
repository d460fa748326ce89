#pragma once

#include <QString>

#include <functional>

namespace tandry {

// `length` random characters from 0-9a-z. `digit` (0..35) replaces the system generator in tests.
QString randomBase36(int length, const std::function<int()>& digit = {});

} // namespace tandry
