#pragma once

#include <QStringView>

namespace tandry {

// How a language picks a word form for a number.
enum class PluralRule {
    SingularPlural, // forms: singular, plural (singular only for exactly 1)
    Russian,        // forms: one, few, many
    Polish,         // forms: one, few, many
};

PluralRule pluralRuleFor(QStringView languageCode);

// How many forms a text must give for a rule.
int pluralFormCount(PluralRule rule);

// The index of the form to use for count, in the order the rule lists its forms.
int pluralFormIndex(PluralRule rule, double count);

} // namespace tandry
