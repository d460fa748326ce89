#pragma once

#include <QString>

namespace tandry::shell {

// A text in double quotes with '"' and '\' preceded by a backslash and line breaks and other control
// characters written as escapes: the quoted form the Siri log uses for outcomes.
QString debugQuoted(const QString& text);

// "Ok(())" or "Err(\"...\")" for a command's result, as logged.
QString debugResult(const QString* error);

// The system's description of an error number followed by " (os error N)".
QString systemErrorText(int errorNumber);

} // namespace tandry::shell
