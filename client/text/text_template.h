#pragma once

#include "text/plural_rule.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <variant>
#include <vector>

namespace tandry {

// The texts of function leaves use one small syntax:
//   {name}              the parameter's value
//   {name:form|form...} the form that the language's plural rule picks for the number in the parameter
// Braces have no other use in these texts.
struct TemplateInsert {
    QString name;
};
struct TemplatePlural {
    QString name;
    QStringList forms;
};
using TemplatePart = std::variant<QString, TemplateInsert, TemplatePlural>;

// The parts of a text, or nothing when its braces do not close, a name is empty or a plural does not give
// exactly the forms the rule needs.
std::optional<std::vector<TemplatePart>> parseTextTemplate(QStringView text, PluralRule rule);

// The names a text refers to, in order of first use; nothing when the text does not parse.
std::optional<QStringList> textTemplateNames(QStringView text, PluralRule rule);

// The text with its parameters filled in; nothing when it does not parse, a name it uses is missing from
// params, a value cannot be shown as text or a plural's value is not a number.
std::optional<QString> fillTextTemplate(QStringView text, const QVariantMap& params, PluralRule rule);

} // namespace tandry
