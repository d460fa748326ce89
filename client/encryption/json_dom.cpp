/*
 * Walks and writes simdjson values for the readers that share that parser: one check for numbers
 * Qt would refuse, and two writers that append to the caller's string.
 */
#include "encryption/json_dom.h"

#include <cmath>
#include <limits>

namespace tandry::jsondom {

using simdjson::dom::element;
using simdjson::dom::element_type;

bool hasTinyNumber(element value) {
    switch (value.type()) {
    case element_type::DOUBLE: {
        const double number = double(value);
        // min() is the smallest normal double, about 2.2e-308, so 1e-310 is caught; the integer 0
        // has another type and is not.
        return std::fabs(number) < std::numeric_limits<double>::min();
    }
    case element_type::ARRAY:
        for (const element item : simdjson::dom::array(value))
            if (hasTinyNumber(item))
                return true;
        return false;
    case element_type::OBJECT:
        for (const auto field : simdjson::dom::object(value))
            if (hasTinyNumber(field.value))
                return true;
        return false;
    default:
        return false;
    }
}

void appendCompact(std::string& out, element value) {
    // Kept per thread so its buffer is reused; it must be cleared first or the previous value
    // would be written again.
    thread_local simdjson::internal::string_builder<> builder;
    builder.clear();
    builder.append(value);
    out.append(builder.str());
}

void appendQuoted(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out.append("\\u00");
            out.push_back(hex[(c >> 4) & 0xF]);
            out.push_back(hex[c & 0xF]);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

} // namespace tandry::jsondom
