#include "encryption/json_dom.h"

#include <QJsonArray>
#include <QJsonObject>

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

QJsonValue jsonValueOf(element value) {
    switch (value.type()) {
    case element_type::NULL_VALUE:
        return QJsonValue(QJsonValue::Null);
    case element_type::BOOL:
        return value.get_bool().value_unsafe();
    case element_type::INT64:
        return qint64(value.get_int64().value_unsafe());
    case element_type::UINT64:
        return double(value.get_uint64().value_unsafe()); // past qint64: Qt's reader keeps it as a double
    case element_type::DOUBLE:
        return value.get_double().value_unsafe();
    case element_type::STRING: {
        const std::string_view text = value.get_string().value_unsafe();
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    case element_type::ARRAY: {
        QJsonArray items;
        for (const element item : value.get_array().value_unsafe())
            items.append(jsonValueOf(item));
        return items;
    }
    case element_type::OBJECT: {
        QJsonObject members;
        for (const auto member : value.get_object().value_unsafe())
            members.insert(QString::fromUtf8(member.key.data(), qsizetype(member.key.size())),
                           jsonValueOf(member.value));
        return members;
    }
    }
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace tandry::jsondom
