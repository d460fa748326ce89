#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// A small declarative validation layer over QJsonValue. A schema checks a value and yields a cleaned copy:
// closed objects drop the keys they do not name, defaults and fallbacks fill in what the rules allow.
// Nothing here throws; a failure carries the path of the first offending value and a message.
//
// An absent object key reaches its field schema as QJsonValue::Undefined; only optional(), withDefault() and
// orElse() (and any()) accept it. A successful parse of an absent optional value yields Undefined, and the
// enclosing object then leaves the key out.
namespace tandry::schema {

struct ParseResult {
    std::optional<QJsonValue> value;
    QString error; // "path: message", or just the message when the root itself fails
    bool ok() const { return value.has_value(); }
};

class Schema {
public:
    class Node;
    struct Context;

    explicit Schema(std::shared_ptr<const Node> node);

    ParseResult safeParse(const QJsonValue& input) const;

    Schema optional() const; // the key may be absent
    Schema nullable() const; // the value may be null
    Schema nullish() const { return nullable().optional(); }
    Schema withDefault(const QJsonValue& value) const; // absent becomes this value
    Schema orElse(const QJsonValue& value) const;      // any failure, absence included, becomes this value
    // Checked after the value itself passed; a failure is reported at `field` below this value's path.
    Schema refine(std::function<bool(const QJsonValue&)> test, const QString& message,
                  const QString& field = {}) const;
    Schema transform(std::function<QJsonValue(const QJsonValue&)> change) const;

    // For composite nodes: checks `input` under this schema, writing the cleaned value to `output`.
    bool check(const QJsonValue& input, QJsonValue& output, Context& context) const;

private:
    std::shared_ptr<const Node> node_;
};

struct Field {
    QString name;
    Schema schema;
};
using Fields = std::vector<Field>;

// Joins field lists, for shapes that share a set of common fields.
Fields operator+(Fields left, const Fields& right);

Schema text();
Schema number();
Schema boolean();
Schema any(); // any value, absence included, passed through unchanged
Schema literal(const QString& value);
Schema oneOf(const QStringList& values);
Schema list(const Schema& item);
Schema map(const Schema& value);  // an object used as a map from text keys to values of one schema
Schema object(Fields fields);     // keys not named are dropped
Schema openObject(Fields fields); // keys not named are kept unchanged

// Chooses the member by the text at `key` and fails for any other value; the member checks the whole
// object and `key` is put back into its result, so members need not name it.
Schema discriminatedUnion(const QString& key, std::vector<std::pair<QString, Schema>> members);

// Tries the members in order; the first that passes gives the result.
Schema unionOf(std::vector<Schema> members);

} // namespace tandry::schema
