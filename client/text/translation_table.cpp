/*
 * Holds one language's texts as a JSON tree and finds a text by walking its dotted key. load()
 * picks the resource and the plural rule for a language and hands both to fromJson(), which
 * accepts nothing but a record at the root. Both translate() overloads end in lookup(), which
 * answers every failure with the key, while leaves() flattens the tree and marks malformed entries
 * instead of hiding them. Both paths use the same two helpers to recognise and read function
 * leaves.
 */
#include "text/translation_table.h"

#include "text/languages.h"
#include "text/text_template.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace tandry {

namespace {

const QString paramsField = QStringLiteral("$params");
const QString textField = QStringLiteral("$text");

// One of the two fields is enough. A node that lacks the other is then a malformed leaf, not a
// group whose $text could be reached by a key.
bool isFunctionLeaf(const QJsonObject& node) {
    return node.contains(paramsField) || node.contains(textField);
}

// The declared parameters and text of a function leaf; nothing when the leaf is malformed.
std::optional<std::pair<QStringList, QString>> functionLeaf(const QJsonObject& node) {
    // Exactly two fields are allowed, so an extra or misspelt one makes the leaf malformed.
    if (node.size() != 2 || !node.value(paramsField).isArray() || !node.value(textField).isString())
        return std::nullopt;
    QStringList params;
    for (const QJsonValue& name : node.value(paramsField).toArray()) {
        if (!name.isString() || name.toString().isEmpty())
            return std::nullopt;
        params.append(name.toString());
    }
    return std::pair{params, node.value(textField).toString()};
}

void collectLeaves(const QJsonObject& group, const QString& prefix,
                   QMap<QString, TranslationTable::Leaf>& out) {
    for (auto it = group.begin(); it != group.end(); ++it) {
        // The top level has no prefix and must not start with a dot; below it the names add up, as
        // in nested, nested.group, nested.group.leaf.
        const QString key = prefix.isEmpty() ? it.key() : prefix + u'.' + it.key();
        const QJsonValue value = it.value();
        if (value.isString()) {
            out.insert(key, {value.toString(), std::nullopt, true});
        } else if (value.isObject() && isFunctionLeaf(value.toObject())) {
            // A malformed function still gets an entry, with wellFormed false and no text.
            const auto function = functionLeaf(value.toObject());
            out.insert(key, function ? TranslationTable::Leaf{function->second, function->first, true}
                                     : TranslationTable::Leaf{{}, std::nullopt, false});
        } else if (value.isObject()) {
            collectLeaves(value.toObject(), key, out);
        } else {
            // Numbers, lists, booleans and null are recorded as malformed, so a check over
            // leaves() can report them.
            out.insert(key, {{}, std::nullopt, false});
        }
    }
}

} // namespace

TranslationTable::TranslationTable(QJsonObject root, PluralRule rule)
    : m_root(std::move(root))
    , m_rule(rule) {
}

std::optional<TranslationTable> TranslationTable::load(QStringView languageCode) {
    // Runs before the code becomes part of a resource path, so only supported codes are ever put
    // into it.
    if (!isSupportedLanguage(languageCode))
        return std::nullopt;
    QFile file(QStringLiteral(":/tandry/text/tables/%1.json").arg(languageCode));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return fromJson(file.readAll(), pluralRuleFor(languageCode));
}

std::optional<TranslationTable> TranslationTable::fromJson(const QByteArray& json, PluralRule rule) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Both tests are needed: "[]" parses without an error but is not a record.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return TranslationTable(document.object(), rule);
}

QString TranslationTable::translate(const QString& key) const {
    return lookup(key, nullptr);
}

QString TranslationTable::translate(const QString& key, const QVariantMap& params) const {
    return lookup(key, &params);
}

QString TranslationTable::lookup(const QString& key, const QVariantMap* params) const {
    QJsonValue node = m_root;
    for (const QString& part : key.split(u'.')) {
        // Checked before each step, so a key can go neither below a text nor into the fields of a
        // function leaf.
        if (!node.isObject() || isFunctionLeaf(node.toObject()))
            return key;
        node = node.toObject().value(part);
        if (node.isUndefined())
            return key;
    }
    if (node.isString())
        return node.toString();
    // A key that ends on a group, a number or a list comes back unchanged, as does a function leaf
    // called without parameters.
    if (!node.isObject() || !isFunctionLeaf(node.toObject()) || params == nullptr)
        return key;
    const auto function = functionLeaf(node.toObject());
    if (!function)
        return key;
    // The declared parameter names are not compared with params; only the names that the text uses
    // have to be present.
    return fillTextTemplate(function->second, *params, m_rule).value_or(key);
}

QMap<QString, TranslationTable::Leaf> TranslationTable::leaves() const {
    QMap<QString, Leaf> out;
    collectLeaves(m_root, {}, out);
    return out;
}

} // namespace tandry
