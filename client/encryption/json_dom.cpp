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

} // namespace tandry::jsondom
