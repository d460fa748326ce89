#pragma once

#include "text/translations.h"

// Switches the interface language for one test and back to English when it ends, pass or fail.
namespace tandry::testing {

class InterfaceLanguage {
public:
    explicit InterfaceLanguage(const QString& code) { initTranslations(code, {}); }
    ~InterfaceLanguage() { initTranslations(QStringLiteral("en"), {}); }
    InterfaceLanguage(const InterfaceLanguage&) = delete;
    InterfaceLanguage& operator=(const InterfaceLanguage&) = delete;
};

} // namespace tandry::testing
