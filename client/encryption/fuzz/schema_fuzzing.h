#pragma once

#include "encryption/json.h"
#include "encryption/schema.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Shared body of the record fuzzers: any bytes go through the JSON parser and the schema; whatever the schema
// accepts must be accepted again unchanged, since cleaning is meant to be stable.
namespace tandry::fuzzing {

inline std::optional<QJsonValue> checkStableParse(const schema::Schema& schema, const uint8_t* data,
                                                  size_t size) {
    const auto input =
        parseJson(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!input)
        return std::nullopt;
    const schema::ParseResult first = schema.safeParse(*input);
    if (!first.ok()) {
        if (first.error.isEmpty())
            std::abort(); // a failure must say why
        return std::nullopt;
    }
    const schema::ParseResult second = schema.safeParse(*first.value);
    if (!second.ok() || *second.value != *first.value)
        std::abort();
    return first.value;
}

} // namespace tandry::fuzzing
