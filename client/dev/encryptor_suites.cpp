/*
 * Defines the tests of three encryptors: the suites name their cases with it() and leave most of
 * the work to shared helpers that take any Encryptor. A helper turns bytes into JSON with asJson,
 * encrypts and decrypts a list, and compares what opened() yields with the original bytes. Keys
 * are random and drawn inside the cases, so no case depends on a key or an encryptor of another.
 * encryptorSuites() runs the suites in a fixed order.
 */
#include "dev/crypto_suites.h"
#include "dev/test_runner.h"

#include "encryption/encryptors.h"
#include "encryption/random_source.h"

#include <QJsonObject>
#include <memory>

namespace tandry::devtests {

namespace {

// The JSON encryptors seal a byte array as its JSON form, an object with index keys; what opens is that
// object, which the deep equality takes for the bytes.
QJsonValue asJson(const QByteArray& bytes) {
    // The cast through quint8 keeps bytes above 127 positive: "Hi" becomes {"0":72,"1":105}, and a
    // 0xFF byte becomes 255 where a signed char would give -1.
    QJsonObject indexed;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        indexed.insert(QString::number(i), int(quint8(bytes[i])));
    return indexed;
}

QVariant opened(const std::optional<QJsonValue>& value) {
    // An item that did not open becomes a variant holding nullptr, so callers can compare either
    // outcome without unwrapping an empty optional.
    return value ? value->toVariant() : QVariant::fromValue(nullptr);
}

// Repeatable test bytes that wrap at 256: with step 7, index 36 gives 252 and index 37 gives 259 %
// 256 = 3. The largest product among the calls below, 5119 * 7 = 35833, is well within an int.
QByteArray pattern(int size, int step) {
    QByteArray made(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        made[i] = char((i * step) % 256);
    return made;
}

// Seals `items` in one call and checks each comes back in its place.
void roundTrips(const Encryptor& encryptor, const QList<QByteArray>& items) {
    QList<QJsonValue> values;
    for (const QByteArray& item : items)
        values.append(asJson(item));
    const QList<std::optional<QJsonValue>> back = encryptor.decrypt(encryptor.encrypt(values));
    // The count is checked as well as the contents, since a result of another length could not be
    // matched to the items by index.
    expect(int(back.size())).toBe(int(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i)
        expect(opened(back[i])).toEqual(items[i]);
}

// Seals each item on its own and checks every one comes back.
void roundTripsOneByOne(const Encryptor& encryptor, const QList<QByteArray>& items) {
    for (const QByteArray& item : items) {
        // Each item gets its own encrypt and decrypt call, so 500 items mean 500 calls of each on
        // one encryptor, where roundTrips makes a single call for the whole list.
        const QList<std::optional<QJsonValue>> back = encryptor.decrypt(encryptor.encrypt({asJson(item)}));
        expect(int(back.size())).toBe(1);
        expect(opened(back[0])).toEqual(item);
    }
}

void differsEachTime(const Encryptor& encryptor) {
    const QJsonValue value = asJson("Same text");
    // value(0) gives an empty byte array if nothing was sealed. Two of those are equal, so the
    // inequality check below fails in that case too.
    const QByteArray first = encryptor.encrypt({value}).value(0);
    const QByteArray second = encryptor.encrypt({value}).value(0);
    (!expect(first)).toEqual(second);
    const auto back = encryptor.decrypt({first, second});
    expect(opened(back.value(0))).toEqual(QByteArray("Same text"));
    expect(opened(back.value(1))).toEqual(QByteArray("Same text"));
}

// The wrong key must leave an empty optional in the item's place, not a shorter list: the count
// stays 1 and the value is absent.
void closedToOthers(const Encryptor& encryptor, const Encryptor& other) {
    const auto back = other.decrypt(encryptor.encrypt({asJson("Secret")}));
    expect(int(back.size())).toBe(1);
    expect(back[0].has_value()).toBeFalsy();
}

// The number appears twice, as in "Item 7: This is test data for item number 7", so no two of the
// 500 items are equal.
QList<QByteArray> numbered(const char* prefix, const char* middle) {
    QList<QByteArray> items;
    for (int n = 0; n < 500; ++n)
        items.append(QByteArray(prefix) + QByteArray::number(n) + middle + QByteArray::number(n));
    return items;
}

std::shared_ptr<SecretBoxEncryption> secretBox() {
    return SecretBoxEncryption::create(randomBytes(32));
}
// The default argument is evaluated at each call, so every plain box() draws a new seed, while
// box(seed) can be repeated with the same one.
std::shared_ptr<BoxEncryption> box(const QByteArray& seed = randomBytes(32)) {
    return BoxEncryption::create(seed);
}

void secretBoxSuite() {
    describe(QStringLiteral("SecretBoxEncryption"), [] {
        it(QStringLiteral("should encrypt and decrypt single Uint8Array"),
           [] { roundTrips(*secretBox(), {"Hello, World!"}); });
        it(QStringLiteral("should encrypt and decrypt multiple Uint8Arrays"), [] {
            roundTrips(*secretBox(), {"First message", "Second message", "Third message"});
        });
        it(QStringLiteral("should handle empty arrays"), [] {
            const auto encryptor = secretBox();
            expect(int(encryptor->encrypt({}).size())).toBe(0);
            expect(int(encryptor->decrypt({}).size())).toBe(0);
        });
        it(QStringLiteral("should produce different ciphertext for same plaintext (due to random nonce)"),
           [] { differsEachTime(*secretBox()); });
        it(QStringLiteral("should fail decryption with wrong key"),
           [] { closedToOthers(*secretBox(), *secretBox()); });
        it(QStringLiteral("should handle moderate size data"),
           [] { roundTrips(*secretBox(), {pattern(10240, 1)}); });
        it(QStringLiteral("should handle 500 individual items separately"), [] {
            roundTripsOneByOne(*secretBox(), numbered("Item ", ": This is test data for item number "));
        });
    });
}

void boxSuite() {
    describe(QStringLiteral("BoxEncryption"), [] {
        it(QStringLiteral("should encrypt and decrypt single Uint8Array"),
           [] { roundTrips(*box(), {"Hello, Box!"}); });
        it(QStringLiteral("should encrypt and decrypt multiple Uint8Arrays"), [] {
            roundTrips(*box(), {"First box message", "Second box message", "Third box message"});
        });
        it(QStringLiteral("should handle empty arrays"), [] {
            const auto encryptor = box();
            expect(int(encryptor->encrypt({}).size())).toBe(0);
            expect(int(encryptor->decrypt({}).size())).toBe(0);
        });
        it(QStringLiteral("should generate consistent public key from seed"), [] {
            const QByteArray seed = randomBytes(32);
            // Two separate encryptors are built from one seed; the second can open what the first
            // sealed only if both arrive at matching keys.
            const QList<QByteArray> sealed = box(seed)->encrypt({asJson("Consistent key")});
            expect(opened(box(seed)->decrypt(sealed).value(0))).toEqual(QByteArray("Consistent key"));
        });
        it(QStringLiteral("should produce different ciphertext for same plaintext (ephemeral keys)"),
           [] { differsEachTime(*box()); });
        it(QStringLiteral("should fail decryption with wrong key"), [] { closedToOthers(*box(), *box()); });
        it(QStringLiteral("should handle moderate size data"),
           [] { roundTrips(*box(), {pattern(10240, 3)}); });
        it(QStringLiteral("should handle mixed data sizes in batch"), [] {
            roundTrips(*box(), {"Small", pattern(512, 1), pattern(5120, 7)});
        });
        it(QStringLiteral("should handle 500 individual items separately"), [] {
            roundTripsOneByOne(*box(), numbered("Box Item ", ": This is test data for box encryption item "));
        });
    });
}

void aes256Suite() {
    describe(QStringLiteral("AES256Encryption"), [] {
        it(QStringLiteral("should encrypt and decrypt single Uint8Array"),
           [] { roundTrips(*AES256Encryption::create(randomBytes(32)), {"Hello, AES!"}); });
    });
}

} // namespace

void encryptorSuites() {
    secretBoxSuite();
    boxSuite();
    aes256Suite();
}

} // namespace tandry::devtests
