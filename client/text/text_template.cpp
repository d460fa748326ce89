/*
 * Splits a text into literal pieces, inserts and plurals, then fills those parts from a map of
 * parameters. textTemplateNames and fillTextTemplate both parse first, so neither works on a
 * malformed text. A failure at any stage gives an empty optional and never a partly filled text.
 * The plural rule is needed already for parsing, because it fixes how many forms a plural must
 * have.
 */
#include "text/text_template.h"

#include <QMetaType>

#include <cmath>

namespace tandry {

namespace {

// The type itself is checked, not whether it converts: a bool or the string "2" could become a
// number in QVariant but is refused as a plural's count.
bool isNumber(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Whole numbers read without a fraction, as a script language would print them.
std::optional<QString> displayText(const QVariant& value) {
    if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float) {
        const double number = value.toDouble();
        // Infinity and NaN must leave here, because casting them to an integer below would be
        // undefined.
        if (!std::isfinite(number))
            return QString::number(number);
        // Below 1e15 a whole double is exact and fits the integer type, so 2.0 becomes 2. Larger
        // values and fractions go on to the 15-digit form, where 1e15 reads 1e+15.
        if (number == std::trunc(number) && std::fabs(number) < 1e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', 15);
    }
    if (!value.isValid() || value.isNull() || !value.canConvert<QString>())
        return std::nullopt;
    return value.toString();
}

} // namespace

std::optional<std::vector<TemplatePart>> parseTextTemplate(QStringView text, PluralRule rule) {
    std::vector<TemplatePart> parts;
    qsizetype position = 0;
    // Each pass takes the literal text up to the next opening brace and then the placeholder
    // behind it. "{n} {n:item|items}" yields an insert, a literal blank and a plural.
    while (position < text.size()) {
        const qsizetype open = text.indexOf(u'{', position);
        const qsizetype stray = text.indexOf(u'}', position);
        if (open < 0) {
            if (stray >= 0)
                return std::nullopt;
            parts.emplace_back(text.mid(position).toString());
            break;
        }
        // A closing brace ahead of the next opening one belongs to no placeholder.
        if (stray >= 0 && stray < open)
            return std::nullopt;
        if (open > position)
            parts.emplace_back(text.mid(position, open - position).toString());
        const qsizetype close = text.indexOf(u'}', open);
        if (close < 0)
            return std::nullopt;
        const QStringView inside = text.mid(open + 1, close - open - 1);
        if (inside.contains(u'{'))
            return std::nullopt;
        const qsizetype colon = inside.indexOf(u':');
        // Blanks around the name are dropped, so { n } means n; blanks inside the forms are kept.
        const QString name = (colon < 0 ? inside : inside.left(colon)).trimmed().toString();
        if (name.isEmpty())
            return std::nullopt;
        if (colon < 0) {
            parts.emplace_back(TemplateInsert{name});
        } else {
            // Only the first colon separates the name, so a form may contain colons. Empty forms
            // are kept and counted.
            const QStringList forms = inside.mid(colon + 1).toString().split(u'|');
            // fillTextTemplate picks a form by index without a check of its own and depends on the
            // number being right here.
            if (forms.size() != pluralFormCount(rule))
                return std::nullopt;
            parts.emplace_back(TemplatePlural{name, forms});
        }
        position = close + 1;
    }
    return parts;
}

std::optional<QStringList> textTemplateNames(QStringView text, PluralRule rule) {
    const auto parts = parseTextTemplate(text, rule);
    if (!parts)
        return std::nullopt;
    QStringList names;
    for (const TemplatePart& part : *parts) {
        // Stays empty for a literal part. The parser refuses empty names, so emptiness is enough
        // to skip literals.
        QString name;
        if (const auto* insert = std::get_if<TemplateInsert>(&part))
            name = insert->name;
        else if (const auto* plural = std::get_if<TemplatePlural>(&part))
            name = plural->name;
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

std::optional<QString> fillTextTemplate(QStringView text, const QVariantMap& params, PluralRule rule) {
    const auto parts = parseTextTemplate(text, rule);
    if (!parts)
        return std::nullopt;
    QString result;
    for (const TemplatePart& part : *parts) {
        if (const auto* literal = std::get_if<QString>(&part)) {
            result += *literal;
        } else if (const auto* insert = std::get_if<TemplateInsert>(&part)) {
            const auto value = params.constFind(insert->name);
            if (value == params.constEnd())
                return std::nullopt;
            const auto shown = displayText(*value);
            if (!shown)
                return std::nullopt;
            result += *shown;
        } else {
            const auto& plural = std::get<TemplatePlural>(part);
            const auto value = params.constFind(plural.name);
            if (value == params.constEnd() || !isNumber(*value))
                return std::nullopt;
            result += plural.forms.at(pluralFormIndex(rule, value->toDouble()));
        }
    }
    return result;
}

} // namespace tandry
