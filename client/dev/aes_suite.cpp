/*
 * Checks that the AES-GCM functions open again, unchanged, what they sealed, once for text and
 * once for raw bytes. Both cases make their own random 32-byte key and pass it as Base64, so
 * neither depends on the other.
 */
#include "dev/crypto_suites.h"
#include "dev/test_runner.h"

#include "encryption/aes_gcm.h"
#include "encryption/encoding.h"
#include "encryption/random_source.h"

namespace tandry::devtests {

void aesSuite() {
    describe(QStringLiteral("AES Tests"), [] {
        it(QStringLiteral("should encrypt and decrypt a string"), [] {
            const QString key = encodeBase64(randomBytes(32));
            const QString json = QStringLiteral("\"Hello, World!\"");
            const std::optional<QString> sealed = encryptAESGCMString(json, key);
            expect(sealed.has_value()).toBeTruthy();
            // A failed seal passes an empty text on, so nothing reads an empty optional.
            expect(decryptAESGCMString(sealed.value_or(QString()), key).value_or(QString())).toBe(json);
        });
        it(QStringLiteral("should encrypt and decrypt a Uint8Array"), [] {
            const QString key = encodeBase64(randomBytes(32));
            const QByteArray data("Hello, World!");
            const std::optional<QByteArray> sealed = encryptAESGCM(data, key);
            expect(sealed.has_value()).toBeTruthy();
            const std::optional<QByteArray> back = decryptAESGCM(sealed.value_or(QByteArray()), key);
            // A failed decryption is compared as a null pointer, which keeps it apart from an
            // empty byte array.
            expect(back ? QVariant(*back) : QVariant::fromValue(nullptr)).toEqual(data);
        });
    });
}

} // namespace tandry::devtests
