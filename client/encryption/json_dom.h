#pragma once

#include <QByteArrayView>
#include <simdjson.h>

#include <cstddef>
#include <string>
#include <string_view>

// What the readers that parse with simdjson share, so that each reads a text exactly as Qt's JSON reader
// would: a text simdjson refuses, or one it might read otherwise (below), goes to Qt's reader, which decides.
namespace tandry::jsondom {

// QJsonDocument takes at most 1024 levels of nesting, empty arrays and objects included; the general reader
// wraps a text in one array more, which leaves 1023. simdjson bounded by N takes N - 1 levels of filled
// arrays and objects and an empty one inside them, so N levels at most: a parser bounded by this takes
// nothing the general reader refuses.
inline constexpr size_t deepestNesting = 1023;

// QJsonDocument refuses a number that rounds to zero or to a subnormal (1e-999, 0.0...01), simdjson takes
// it: a document holding any fractional number that small goes to Qt's reader. Exact zeros written with a
// fraction or an exponent are rare enough to go the same way.
bool hasTinyNumber(simdjson::dom::element value);

// Appends the value as compact JSON text.
void appendCompact(std::string& out, simdjson::dom::element value);

// Appends a JSON string of any text simdjson took (so valid UTF-8): quotes, backslashes and control
// characters escaped.
void appendQuoted(std::string& out, std::string_view text);

// Parses `text` with this thread's parser for the nesting bound `Deepest` (one parser per bound, so that the
// common path never has to allocate again). `root` stays valid until this thread's next parse at that bound.
template <size_t Deepest> bool parseBounded(QByteArrayView text, simdjson::dom::element& root) {
    thread_local simdjson::dom::parser instance;
    thread_local const bool bounded = instance.allocate(4096, Deepest) == simdjson::SUCCESS;
    return bounded && instance.max_depth() == Deepest &&
           instance.parse(text.data(), size_t(text.size())).get(root) == simdjson::SUCCESS;
}

} // namespace tandry::jsondom
