/*
 * Implements schemas as trees of immutable nodes, where wrappers such as optional or refine hold
 * an inner schema and composites hold one per child. A parse starts in safeParse, which creates a
 * fresh Context and passes it down through Schema::check to each node's check. Values are rebuilt
 * on the way back up, while the Context carries the current path and the first error. No parse
 * state is kept in the nodes, so one schema can be reused and shared between larger ones.
 */
#include "encryption/schema.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tandry::schema {

// State of one parse. Composites append a key or index to `path` before checking a child and
// remove it only after success. On failure the segment stays, which is harmless because the
// message is already built and the parse unwinds; nodes that recover from a failure work on a copy
// instead.
struct Schema::Context {
    QStringList path;
    QString error;

    // Records the message with the path as it stands now, so the path must be complete before the
    // call. With path {"requests", "a1", "tool"} and "Required" the error becomes
    // "requests.a1.tool: Required". Later calls keep the first error. The constant false lets
    // callers return the result directly.
    bool fail(const QString& message) {
        if (error.isEmpty())
            error = path.isEmpty() ? message : path.join(QLatin1Char('.')) + QStringLiteral(": ") + message;
        return false;
    }
};

class Schema::Node {
public:
    virtual ~Node() = default;
    // On success an implementation must write `output`, even for an absent value: a default
    // QJsonValue is null, not Undefined, so an unwritten output would put a null into the
    // enclosing object. After a false return `output` may hold a partial result and must not be
    // used.
    virtual bool check(const QJsonValue& input, QJsonValue& output, Context& context) const = 0;
};

namespace {

using Node = Schema::Node;
using Context = Schema::Context;

QString kindName(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("boolean");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        return QStringLiteral("string");
    case QJsonValue::Array:
        return QStringLiteral("array");
    case QJsonValue::Object:
        return QStringLiteral("object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("undefined");
}

// An absent key gets "Required" instead of a type mismatch, so a missing field reads differently
// from one holding null, which gives "Expected string, received null".
bool failKind(const QJsonValue& input, const QString& expected, Context& context) {
    if (input.isUndefined())
        return context.fail(QStringLiteral("Required"));
    // Both arguments go through one arg() call, which substitutes them in a single pass; chained
    // calls would also replace markers inside the first inserted text.
    return context.fail(QStringLiteral("Expected %1, received %2").arg(expected, kindName(input)));
}

// Formats choices for messages: {"running", "shutting-down"} becomes 'running' | 'shutting-down'.
QString quotedChoices(const QStringList& values) {
    QStringList quoted;
    for (const QString& value : values)
        quoted.append(QLatin1Char('\'') + value + QLatin1Char('\''));
    return quoted.join(QStringLiteral(" | "));
}

// A scalar node: passes the value through when `accepts` holds.
class KindNode final : public Node {
public:
    KindNode(QJsonValue::Type type, QString name)
        : type_(type)
        , name_(std::move(name)) {}
    bool check(const QJsonValue& input, QJsonValue& output, Context& context) const override {
        // Types are compared exactly with no conversion, so the string "5" does not pass as a
        // number.
        if (input.type() != type_)
            return failKind(input, name_, context);
        output = input;
        return true;
    }

private:
    QJsonValue::Type type_;
    QString name_;
};

class AnyNode final : public Node {
public:
    bool check(const QJsonValue& input, QJsonValue& output, Context&) const override {
        output = input;
        return true;
    }
};

class OneOfNode final : public Node {
public:
    explicit OneOfNode(QStringList values)
        : values_(std::move(values)) {}
    bool check(const QJsonValue& input, QJsonValue& output, Context& context) const override {
        if (!input.isString())
            return failKind(input, QStringLiteral("string"), context);
        // The comparison is case-sensitive. A single choice gets the literal wording, whether the
        // node came from literal() or from oneOf() with one value.
        if (!values_.contains(input.toString())) {
            if (values_.size() == 1)
                return context.fail(
                    QStringLiteral("Invalid literal value, expected \"%1\"").arg(values_.first()));
            return context.fail(QStringLiteral("Invalid enum value. Expected %1, received '%2'")
                                    .arg(quotedChoices(values_), input.toString()));
        }
        output = input;
        return true;
    }

private:
    QStringList values_;
};

// Stops at the first bad item, so one failure rejects the whole list. The index is part of the
// path: a number as the second entry of `tools` gives "tools.1: Expected string, received number".
class ListNode final : public Node {
public:
    explicit ListNode(Schema item)
        : item_(std::move(item)) {}
    bool check(const QJsonValue& input, QJsonValue& output, Context& context) const override {
        if (!input.isArray())
            return failKind(input, QStringLiteral("array"), context);
        const QJsonArray items = input.toArray();
        QJsonArray result;
        for (qsizetype i = 0; i < items.size(); ++i) {
            QJsonValue item;
            context.path.append(QString::number(i));
            if (!item_.check(items.at(i), item, context))
                return false;
            context.path.removeLast();
            result.append(item);
        }
        output = result;
        return true;
    }

private:
    Schema item_;
};

class MapNode final : public Node {
public:
    explicit MapNode(Schema value)
        : value_(std::move(value)) {}
    bool check(const QJsonValue& input, QJsonValue& output, Context& context) const override {
        if (!input.isObject())
            return failKind(input, QStringLiteral("object"), context);
        const QJsonObject entries = input.toObject();
        QJsonObject result;
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            QJsonValue value;
            context.path.append(it.key());
            if (!value_.check(it.value(), value, context))
                return false;
            context.path.removeLast();
            // A value schema can yield Undefined, for instance through a transform; such an entry
            // is left out of the result.
            if (!value.isUndefined())
                result.insert(it.key(), value);
        }
        output = result;
        return true;
    }

private:
    Schema value_;
};

// Checks fields in declaration order, so with several bad fields the earliest declared one is
// reported. Each lookup reads `source`, not `result`, so if a name is listed twice both schemas
// must accept the original value and the later one's output is kept.
class ObjectNode final : public Node {
public:
    ObjectNode(Fields fields, bool open)
        : fields_(std::move(fields))
        , open_(open) {}
    bool check(const QJsonValue& input, QJsonValue& output, Context& context) const override {
        if (!input.isObject())
            return failKind(input, QStringLiteral("object"), context);
        const QJsonObject source = input.toObject();
        // An open object starts from a full copy and overwrites the named keys; a closed one
        // starts empty and gains only what its fields yield.
        QJsonObject result = open_ ? source : QJsonObject();
        for (const Field& field : fields_) {
            QJsonValue value;
            context.path.append(field.name);
            if (!field.schema.check(source.value(field.name), value, context))
                return false;
            context.path.removeLast();
            // Removal matters for open objects, where the copied key would otherwise survive
            // although its schema yielded Undefined.
            if (value.isUndefined())
                result.remove(field.name);
            else
                result.insert(field.name, value);
        }
        output = result;
        return true;
    }

private:
    Fields fields_;
    bool open_;
};

class DiscriminatedUnionNode final : public Node {
public:
    DiscriminatedUnionNode(QString key, std::vector<std::pair<QString, Schema>> members)
        : key_(std::move(key))
        , members_(std::move(members)) {
        // Kept in member order, only to list the accepted tags in the error message.
        for (const auto& member : members_)
            tags_.append(member.first);
    }
    bool check(const QJsonValue& input, QJsonValue& output, Context& context) const override {
        if (!input.isObject())
            return failKind(input, QStringLiteral("object"), context);
        const QJsonValue tag = input.toObject().value(key_);
        for (const auto& [name, schema] : members_) {
            // A missing or non-string tag matches no member and ends in the discriminator error
            // below. If two members share a tag, the first is used.
            if (!tag.isString() || tag.toString() != name)
                continue;
            QJsonValue value;
            // The member sees the same object, so no path segment is added. Its failure is final:
            // no other member is tried, and the error names the exact field.
            if (!schema.check(input, value, context))
                return false;
            QJsonObject result = value.toObject();
            // A closed member that does not name the key has dropped it, so it is restored from
            // the input.
            result.insert(key_, tag);
            output = result;
            return true;
        }
        context.path.append(key_);
        return context.fail(
            QStringLiteral("Invalid discriminator value. Expected %1").arg(quotedChoices(tags_)));
    }

private:
    QString key_;
    std::vector<std::pair<QString, Schema>> members_;
    QStringList tags_;
};

class UnionNode final : public Node {
public:
    explicit UnionNode(std::vector<Schema> members)
        : members_(std::move(members)) {}
    bool check(const QJsonValue& input, QJsonValue& output, Context& context) const override {
        for (const Schema& member : members_) {
            // Each member gets a copy of the path and an empty error, so segments and messages
            // from a failed attempt do not leak into the next one. The member errors are
            // discarded; if none passes, the caller sees only "Invalid input" at the union's own
            // path.
            Context attempt{context.path, {}};
            if (member.check(input, output, attempt))
                return true;
        }
        return context.fail(QStringLiteral("Invalid input"));
    }

private:
    std::vector<Schema> members_;
};

// Accepts absence alone; null goes on to the inner schema. For nullish() this node is outermost:
// it takes Undefined, the nullable node inside takes null, and the rest reaches the original
// schema.
class OptionalNode final : public Node {
public:
    explicit OptionalNode(Schema inner)
        : inner_(std::move(inner)) {}
    bool check(const QJsonValue& input, QJsonValue& output, Context& context) const override {
        if (input.isUndefined()) {
            output = input;
            return true;
        }
        return inner_.check(input, output, context);
    }

private:
    Schema inner_;
};

class NullableNode final : public Node {
public:
    explicit NullableNode(Schema inner)
        : inner_(std::move(inner)) {}
    bool check(const QJsonValue& input, QJsonValue& output, Context& context) const override {
        if (input.isNull()) {
            output = input;
            return true;
        }
        return inner_.check(input, output, context);
    }

private:
    Schema inner_;
};

// The fallback is returned as is, without passing through the inner schema, so it must already
// have the shape callers expect. An explicit null does not count as absent and is checked by the
// inner schema.
class DefaultNode final : public Node {
public:
    DefaultNode(Schema inner, QJsonValue fallback)
        : inner_(std::move(inner))
        , fallback_(std::move(fallback)) {}
    bool check(const QJsonValue& input, QJsonValue& output, Context& context) const override {
        if (input.isUndefined()) {
            output = fallback_;
            return true;
        }
        return inner_.check(input, output, context);
    }

private:
    Schema inner_;
    QJsonValue fallback_;
};

class FallbackNode final : public Node {
public:
    FallbackNode(Schema inner, QJsonValue fallback)
        : inner_(std::move(inner))
        , fallback_(std::move(fallback)) {}
    bool check(const QJsonValue& input, QJsonValue& output, Context& context) const override {
        // The throwaway context keeps the failure out of the caller's error and path, since this
        // node then reports success. The fallback also overwrites anything the inner check left in
        // `output`, and is not checked itself.
        Context attempt{context.path, {}};
        if (!inner_.check(input, output, attempt))
            output = fallback_;
        return true;
    }

private:
    Schema inner_;
    QJsonValue fallback_;
};

class RefineNode final : public Node {
public:
    RefineNode(Schema inner, std::function<bool(const QJsonValue&)> test, QString message, QString field)
        : inner_(std::move(inner))
        , test_(std::move(test))
        , message_(std::move(message))
        , field_(std::move(field)) {}
    bool check(const QJsonValue& input, QJsonValue& output, Context& context) const override {
        if (!inner_.check(input, output, context))
            return false;
        // The test sees the cleaned output, with defaults filled in and unnamed keys dropped,
        // rather than the raw input. If the inner schema accepts absence, the test can be called
        // with Undefined.
        if (test_(output))
            return true;
        if (!field_.isEmpty())
            context.path.append(field_);
        return context.fail(message_);
    }

private:
    Schema inner_;
    std::function<bool(const QJsonValue&)> test_;
    QString message_;
    QString field_;
};

// The change runs only after the inner check succeeds, and its result is not validated again.
// Chain order therefore matters: a refine added after transform tests the changed value, one added
// before it tests the original.
class TransformNode final : public Node {
public:
    TransformNode(Schema inner, std::function<QJsonValue(const QJsonValue&)> change)
        : inner_(std::move(inner))
        , change_(std::move(change)) {}
    bool check(const QJsonValue& input, QJsonValue& output, Context& context) const override {
        if (!inner_.check(input, output, context))
            return false;
        output = change_(output);
        return true;
    }

private:
    Schema inner_;
    std::function<QJsonValue(const QJsonValue&)> change_;
};

// Each modifier passes *this in here, so the new node holds a copy of the schema that shares the
// existing node. The schema it was called on stays unchanged and usable.
template <typename T, typename... Args> Schema make(Args&&... args) {
    return Schema(std::make_shared<const T>(std::forward<Args>(args)...));
}

} // namespace

Schema::Schema(std::shared_ptr<const Node> node)
    : node_(std::move(node)) {
}

// A success always holds a value, possibly Undefined when an absent input was accepted, so ok()
// tells success from failure and the value's type does not.
ParseResult Schema::safeParse(const QJsonValue& input) const {
    Context context;
    QJsonValue output;
    if (!check(input, output, context))
        return {std::nullopt, context.error};
    return {output, {}};
}

bool Schema::check(const QJsonValue& input, QJsonValue& output, Context& context) const {
    return node_->check(input, output, context);
}

Schema Schema::optional() const {
    return make<OptionalNode>(*this);
}
Schema Schema::nullable() const {
    return make<NullableNode>(*this);
}
Schema Schema::withDefault(const QJsonValue& value) const {
    return make<DefaultNode>(*this, value);
}
Schema Schema::orElse(const QJsonValue& value) const {
    return make<FallbackNode>(*this, value);
}

Schema Schema::refine(std::function<bool(const QJsonValue&)> test, const QString& message,
                      const QString& field) const {
    return make<RefineNode>(*this, std::move(test), message, field);
}

Schema Schema::transform(std::function<QJsonValue(const QJsonValue&)> change) const {
    return make<TransformNode>(*this, std::move(change));
}

// `left` is taken by value, so the caller's list is untouched. Names are not merged; a repeated
// one stays in the list twice.
Fields operator+(Fields left, const Fields& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

Schema text() {
    return make<KindNode>(QJsonValue::String, QStringLiteral("string"));
}
Schema number() {
    return make<KindNode>(QJsonValue::Double, QStringLiteral("number"));
}
Schema boolean() {
    return make<KindNode>(QJsonValue::Bool, QStringLiteral("boolean"));
}
Schema any() {
    return make<AnyNode>();
}
Schema literal(const QString& value) {
    return make<OneOfNode>(QStringList{value});
}
Schema oneOf(const QStringList& values) {
    return make<OneOfNode>(values);
}
Schema list(const Schema& item) {
    return make<ListNode>(item);
}
Schema map(const Schema& value) {
    return make<MapNode>(value);
}
Schema object(Fields fields) {
    return make<ObjectNode>(std::move(fields), false);
}
Schema openObject(Fields fields) {
    return make<ObjectNode>(std::move(fields), true);
}

Schema discriminatedUnion(const QString& key, std::vector<std::pair<QString, Schema>> members) {
    return make<DiscriminatedUnionNode>(key, std::move(members));
}

Schema unionOf(std::vector<Schema> members) {
    return make<UnionNode>(std::move(members));
}

} // namespace tandry::schema
