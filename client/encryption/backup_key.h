#pragma once

#include <QString>
#include <optional>

namespace tandry {

// A secret-key text conversion: the text on success, otherwise one of the three user-facing error messages
// ("Invalid secret key format", "No valid characters found", "Invalid key length: expected 32 bytes, got N").
struct SecretKeyText {
    std::optional<QString> text;
    QString error;

    bool ok() const { return text.has_value(); }
    static SecretKeyText success(QString value) { return {std::move(value), {}}; }
    static SecretKeyText failure(QString message) { return {std::nullopt, std::move(message)}; }
};

// Stored form (base64url, no padding) -> backup form: RFC 4648 base32, upper case, no padding, in groups of
// five joined by "-".
SecretKeyText formatSecretKeyForBackup(const QString& storedForm);

// Backup form, typed any way a person might (lower case, blanks, 0/1/8/9 for O/I/B/G) -> stored form of the
// 32 bytes.
SecretKeyText parseBackupSecretKey(const QString& text);

// Whether the text is a readable backup form (when it holds "-") or a stored form of 32 bytes.
bool isValidSecretKey(const QString& text);

// Accepts either form as typed and gives the stored form.
SecretKeyText normalizeSecretKey(const QString& text);

} // namespace tandry
