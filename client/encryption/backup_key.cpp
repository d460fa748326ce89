#include "encryption/backup_key.h"

#include "encryption/encoding.h"
#include "encryption/json_text.h"

#include <QRegularExpression>

namespace tandry {

namespace {

constexpr char base32Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr qsizetype kSecretBytes = 32;
constexpr qsizetype kGroupLength = 5;
constexpr qsizetype kLongestStoredForm = 50;

int base32Value(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return u - u'A';
    if (u >= u'2' && u <= u'7')
        return 26 + (u - u'2');
    return -1;
}

QChar lookAlike(QChar c) {
    switch (c.unicode()) {
    case u'0':
        return u'O';
    case u'1':
        return u'I';
    case u'8':
        return u'B';
    case u'9':
        return u'G';
    default:
        return c;
    }
}

bool holdsWhiteSpace(const QString& text) {
    for (QChar c : text) {
        if (c.isSpace() || c.unicode() == 0xFEFF)
            return true;
    }
    return false;
}

// Groups of five of the backup alphabet (any case, look-alikes included) joined by "-", the last one 1 to 5
// long: how a backup form looks, also when cut short.
bool isBackupShaped(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^([A-Za-z0-9]{5}-)+[A-Za-z0-9]{1,5}$"));
    return shape.match(text).hasMatch();
}

bool isStoredFormOf32Bytes(const QString& text) {
    const auto bytes = decodeBase64Secret(text, Base64Variant::Url);
    return bytes && bytes->view().size() == kSecretBytes;
}

} // namespace

SecretKeyText formatSecretKeyForBackup(const QString& storedForm) {
    const auto bytes = decodeBase64Secret(storedForm, Base64Variant::Url);
    if (!bytes)
        return SecretKeyText::failure(QStringLiteral("Invalid secret key format"));
    QString letters;
    quint32 buffer = 0;
    int bits = 0;
    for (unsigned char byte : bytes->view()) {
        buffer = (buffer << 8) | quint8(byte);
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            letters.append(QLatin1Char(base32Alphabet[(buffer >> bits) & 0x1F]));
        }
    }
    if (bits > 0)
        letters.append(QLatin1Char(base32Alphabet[(buffer << (5 - bits)) & 0x1F]));
    QStringList groups;
    for (qsizetype i = 0; i < letters.size(); i += kGroupLength)
        groups.append(letters.mid(i, kGroupLength));
    return SecretKeyText::success(groups.join(u'-'));
}

SecretKeyText parseBackupSecretKey(const QString& text) {
    QString letters;
    for (QChar c : text.toUpper()) {
        c = lookAlike(c);
        if (base32Value(c) >= 0)
            letters.append(c);
    }
    if (letters.isEmpty())
        return SecretKeyText::failure(QStringLiteral("No valid characters found"));
    // Written in place into wiped memory: appending would leave the secret in every buffer it outgrew.
    SecureBytes bytes = SecureBytes::zeroed(std::size_t(letters.size()) * 5 / 8);
    std::size_t length = 0;
    quint32 buffer = 0;
    int bits = 0;
    for (QChar c : letters) {
        buffer = (buffer << 5) | quint32(base32Value(c));
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            bytes.data()[length++] = static_cast<unsigned char>((buffer >> bits) & 0xFF);
        }
    }
    if (length != std::size_t(kSecretBytes))
        return SecretKeyText::failure(
            QStringLiteral("Invalid key length: expected 32 bytes, got %1").arg(length));
    return SecretKeyText::success(encodeBase64(bytes.view(), Base64Variant::Url));
}

// A text shaped like backup groups is read as a backup form, even when it also decodes as a stored form: a
// backup text cut to 43 characters decodes to 32 bytes of some other secret. Otherwise a stored form may
// itself hold "-" (base64url uses it for 62), so a text that decodes to exactly 32 bytes is a stored form.
bool isValidSecretKey(const QString& text) {
    if (isBackupShaped(text))
        return parseBackupSecretKey(text).ok();
    if (isStoredFormOf32Bytes(text))
        return true;
    if (text.contains(u'-'))
        return parseBackupSecretKey(text).ok();
    return false;
}

SecretKeyText normalizeSecretKey(const QString& text) {
    // Backup-shaped text goes to the backup reader first (see isValidSecretKey); so does every text with
    // white space, more than 50 characters or that is not a stored form of 32 bytes.
    const QString trimmed = trimScriptWhiteSpace(text);
    if (!isBackupShaped(trimmed) && !holdsWhiteSpace(trimmed) && trimmed.size() <= kLongestStoredForm &&
        isStoredFormOf32Bytes(trimmed))
        return SecretKeyText::success(trimmed);
    return parseBackupSecretKey(trimmed);
}

} // namespace tandry
