/*
 * Picks a plural rule from the language code, then a form index from the rule and the last digits
 * of the count.
 */
#include "text/plural_rule.h"

#include <cmath>

namespace tandry {

PluralRule pluralRuleFor(QStringView languageCode) {
    if (languageCode == u"ru")
        return PluralRule::Russian;
    if (languageCode == u"pl")
        return PluralRule::Polish;
    return PluralRule::SingularPlural;
}

int pluralFormCount(PluralRule rule) {
    return rule == PluralRule::SingularPlural ? 2 : 3;
}

int pluralFormIndex(PluralRule rule, double count) {
    enum { One = 0, Few = 1, Many = 2 };
    // The Slavic rules ignore the sign; the two-form rule tests the count itself, so -1 is plural.
    const double n = std::fabs(count);
    const double mod10 = std::fmod(n, 10.0);
    const double mod100 = std::fmod(n, 100.0);
    switch (rule) {
    case PluralRule::SingularPlural:
        return count == 1 ? 0 : 1;
    case PluralRule::Russian:
        // 21 takes the first form, 11 does not.
        if (mod10 == 1 && mod100 != 11)
            return One;
        if (mod10 >= 2 && mod10 <= 4 && (mod100 < 10 || mod100 >= 20))
            return Few;
        return Many;
    case PluralRule::Polish:
        if (n == 1)
            return One;
        // 22 is few, 12 to 14 are many.
        if (mod10 >= 2 && mod10 <= 4 && !(mod100 >= 12 && mod100 <= 14))
            return Few;
        return Many;
    }
    return Many;
}

} // namespace tandry
