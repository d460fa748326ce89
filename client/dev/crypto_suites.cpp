/*
 * Registers the crypto test suites with the test runner and defines two of them here: HMAC-SHA512
 * against published vectors, and Base64 in its standard and URL forms. The Base64 cases mix fixed
 * texts, which pin the exact output, with round trips over random or edge bytes, which show that
 * decoding undoes encoding. Small helpers build the input and turn a failed decode into an invalid
 * variant, so that it reaches the comparison as a value. The single entry point can be called
 * repeatedly but registers once.
 */
#include "dev/crypto_suites.h"
#include "dev/test_runner.h"

#include "encryption/encoding.h"
#include "encryption/key_tree.h"

#include <QRandomGenerator>

namespace tandry::devtests {

namespace {

// Takes ints because values above 127 in a braced list of char would be a narrowing error where
// char is signed. The cast keeps the low eight bits, so 252 becomes the byte 0xFC.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray made;
    for (const int value : values)
        made.append(char(value));
    return made;
}

QByteArray randomBytes(int count) {
    // The array starts with undefined content, which is fine only because the loop writes every
    // byte; bounded(256) gives 0 to 255.
    QByteArray made(count, Qt::Uninitialized);
    for (char& byte : made)
        byte = char(QRandomGenerator::global()->bounded(256));
    return made;
}

// The bytes 0 to 31 in order: a key-sized input that is the same on every run, so its encoded
// length and padding can be checked.
QByteArray fixed32() {
    QByteArray made;
    for (int i = 0; i < 32; ++i)
        made.append(char(i));
    return made;
}

QByteArray fromHex(const char* hex) {
    return QByteArray::fromHex(hex);
}

QString standard(const QByteArray& data) {
    return encodeBase64(data);
}
QString url(const QByteArray& data) {
    return encodeBase64(data, Base64Variant::Url);
}
// A failed decode becomes an invalid variant, which differs from a valid one holding an empty byte
// array.
QVariant decodedStandard(const QString& text) {
    const auto decoded = decodeBase64(text);
    return decoded ? QVariant(*decoded) : QVariant();
}
QVariant decodedUrl(const QString& text) {
    const auto decoded = decodeBase64(text, Base64Variant::Url);
    return decoded ? QVariant(*decoded) : QVariant();
}

// Encodes to `expected` and decodes back.
void encodesTo(const QByteArray& data, const QString& expected, bool urlForm = false) {
    // The same flag picks the form for both directions. Decoding starts from the text just
    // produced, not from `expected`, so the two checks report separately.
    const QString encoded = urlForm ? url(data) : standard(data);
    expect(encoded).toBe(expected);
    expect(urlForm ? decodedUrl(encoded) : decodedStandard(encoded)).toEqual(data);
}

void hmacSuite() {
    describe(QStringLiteral("hmac_sha512"), [] {
        it(QStringLiteral("should process test vectors"), [] {
            struct Vector {
                QByteArray key, data, output;
            };
            // RFC 4231 cases 2, 1 and 3.
            const QList<Vector> vectors{
                {QByteArray("Jefe"), QByteArray("what do ya want for nothing?"),
                 fromHex("164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d0"
                         "34f65f8f0e"
                         "6fdcaeab1a34d4a6b4b636e070a38bce737")},
                {QByteArray(20, '\x0b'), QByteArray("Hi There"),
                 fromHex("87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cdedaa833b7d6b8a702038"
                         "b274eaea3f"
                         "4e4be9d914eeb61f1702e696c203a126854")},
                {QByteArray(20, '\xaa'), QByteArray(50, '\xdd'),
                 fromHex("fa73b0089d56a284efb0f0756c890be9b1b5dbdd8ee81a3655f83e33b2279d39bf3e848279a722c806b"
                         "485a47e67c"
                         "807b946a337bee8942674278859e13292fb")},
            };
            for (const Vector& vector : vectors)
                expect(hmac_sha512(vector.key, vector.data).view().toByteArray()).toEqual(vector.output);
        });
    });
}

void base64Suites() {
    describe(QStringLiteral("Base64 Tests"), [] {
        describe(QStringLiteral("Standard Base64 Encoding/Decoding"), [] {
            it(QStringLiteral("should encode empty bytes to the empty text"), [] { encodesTo({}, {}); });
            // 72 is 01001000: the first six bits give 18, "S", and the other two, filled up with
            // zeros, give 0, "A". Two padding signs complete the group of four.
            it(QStringLiteral("should encode a single byte"),
               [] { encodesTo(bytes({72}), QStringLiteral("SA==")); });
            it(QStringLiteral("should encode Hello"), [] { encodesTo("Hello", QStringLiteral("SGVsbG8=")); });
            it(QStringLiteral("should encode Hello, World!"),
               [] { encodesTo("Hello, World!", QStringLiteral("SGVsbG8sIFdvcmxkIQ==")); });
            it(QStringLiteral("should round-trip the edge bytes"), [] {
                const QByteArray edge = bytes({0, 1, 2, 3, 252, 253, 254, 255});
                expect(decodedStandard(standard(edge))).toEqual(edge);
            });
            // Three bytes fill four characters exactly. One byte left over makes two characters
            // and "==", two left over make three characters and "=", so these inputs cover all
            // three cases.
            it(QStringLiteral("should pad correctly"), [] {
                encodesTo(bytes({1, 2, 3}), QStringLiteral("AQID"));
                encodesTo(bytes({1, 2, 3, 4}), QStringLiteral("AQIDBA=="));
                encodesTo(bytes({1, 2, 3, 4, 5}), QStringLiteral("AQIDBAU="));
            });
            // 32 bytes are ten groups of three and two bytes more: 40 characters, then three and a
            // single "=", 44 in all.
            it(QStringLiteral("should encode a 32-byte key"), [] {
                const QString encoded = standard(fixed32());
                expect(encoded.size()).toBe(44);
                expect(encoded.endsWith(QStringLiteral("=")) && !encoded.endsWith(QStringLiteral("==")))
                    .toBeTruthy();
                expect(decodedStandard(encoded)).toEqual(fixed32());
            });
            // The text mixes characters of one, three and four UTF-8 bytes, 17 bytes in all, so a
            // step that handled characters rather than bytes would show up here.
            it(QStringLiteral("should round-trip UTF-8 text"), [] {
                const QString text = QStringLiteral("Hello 世界 🌍");
                const QByteArray utf8 = encodeUTF8(text);
                expect(decodeUTF8(decodedStandard(standard(utf8)).toByteArray())).toBe(text);
            });
            it(QStringLiteral("should round-trip 100 random bytes"), [] {
                const QByteArray data = randomBytes(100);
                expect(decodedStandard(standard(data))).toEqual(data);
            });
            it(QStringLiteral("should round-trip 1024 random bytes"), [] {
                const QByteArray data = randomBytes(1024);
                expect(decodedStandard(standard(data))).toEqual(data);
            });
        });
        describe(QStringLiteral("Base64URL Encoding/Decoding"), [] {
            // The first three bytes split into the values 15, 35, 60 and 62, and 62 is the "-"
            // that the standard form writes as "+". The last byte leaves "Pw" without padding.
            it(QStringLiteral("should use - and _"), [] {
                encodesTo(bytes({62, 63, 62, 63}), QStringLiteral("Pj8-Pw"), true);
            });
            it(QStringLiteral("should leave out the padding"),
               [] { encodesTo("Hello", QStringLiteral("SGVsbG8"), true); });
            it(QStringLiteral("should handle every padding length"), [] {
                encodesTo(bytes({1, 2, 3}), QStringLiteral("AQID"), true);
                encodesTo(bytes({1, 2, 3, 4}), QStringLiteral("AQIDBA"), true);
                encodesTo(bytes({1, 2, 3, 4, 5}), QStringLiteral("AQIDBAU"), true);
            });
            // These bytes produce both special characters: the first six bits are 63, "_", and the
            // fourth group is 62, "-".
            it(QStringLiteral("should encode the high bytes"), [] {
                encodesTo(bytes({252, 253, 254, 255}), QStringLiteral("_P3-_w"), true);
            });
            // Removing "=" is enough to match the two forms here because the bytes 0 to 31 encode
            // without "+" or "/". Arbitrary bytes would also need those two replaced.
            it(QStringLiteral("should encode a 32-byte key without padding"),
               [] { expect(url(fixed32())).toBe(standard(fixed32()).remove(u'=')); });
            it(QStringLiteral("should produce URL-safe text"), [] {
                const QByteArray data = randomBytes(100);
                const QString encoded = url(data);
                expect(encoded.contains(u'+') || encoded.contains(u'/') || encoded.contains(u'='))
                    .toBeFalsy();
                expect(decodedUrl(encoded)).toEqual(data);
            });
        });
        describe(QStringLiteral("Cross-format compatibility"), [] {
            it(QStringLiteral("should convert between the two forms"), [] {
                const QByteArray data = randomBytes(50);
                const QByteArray back = decodedStandard(standard(data)).toByteArray();
                expect(decodedUrl(url(back))).toEqual(data);
            });
            it(QStringLiteral("should differ only in the special characters"), [] {
                // 251 and 255 split into 62, 63 and 60, so the standard form is "+/8=" and the URL
                // form "-_8". The input is chosen to hit both differing characters; with ordinary
                // text the checks below could fail.
                const QByteArray data = bytes({251, 255});
                expect(standard(data).contains(u'/')).toBeTruthy();
                expect(url(data).contains(u'_')).toBeTruthy();
                expect(url(data).contains(u'/')).toBeFalsy();
                expect(decodedStandard(standard(data))).toEqual(data);
                expect(decodedUrl(url(data))).toEqual(data);
            });
        });
        describe(QStringLiteral("Performance and edge cases"), [] {
            // 256 bytes are 85 groups of three and one byte more, so this covers each byte value
            // and also the longest padding.
            it(QStringLiteral("should round-trip every byte value"), [] {
                QByteArray all;
                for (int i = 0; i < 256; ++i)
                    all.append(char(i));
                expect(decodedStandard(standard(all))).toEqual(all);
                expect(decodedUrl(url(all))).toEqual(all);
            });
            it(QStringLiteral("should encode zeros"),
               [] { encodesTo(QByteArray(4, '\0'), QStringLiteral("AAAAAA==")); });
            // 32 one bits make five groups of value 63, "/", and leave two bits; filled up with
            // zeros these are 48, "w".
            it(QStringLiteral("should encode all ones"), [] {
                encodesTo(bytes({255, 255, 255, 255}), QStringLiteral("/////w=="));
            });
        });
    });
}

} // namespace

// Adds the suites in a fixed order, those defined in this namespace's other sources included. The
// flag lasts for the whole run, so a repeated call doesn't hand the runner the same suites twice.
// It is a plain bool without a lock: calls from several threads at once would need one.
void registerCryptoSuites() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    hmacSuite();
    keyDerivationSuite();
    encryptorSuites();
    aesSuite();
    base64Suites();
}

} // namespace tandry::devtests
