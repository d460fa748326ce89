#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace tandry {

// The answer of a shell command run on the user's computer.
struct ShellResult {
    bool success = false;
    QString stdoutText;
    QString stderrText;
    int exitCode = -1;
    std::optional<QString> error; // the call itself failed (session form only)

    static ShellResult fromJson(const QJsonObject& answer);
    static ShellResult failed(const QString& error, bool withErrorField);
};

// The answer of a file search: the listing, or why there is none.
struct RipgrepResult {
    bool success = false;
    QString stdoutText;
    std::optional<QString> error;
};

} // namespace tandry
