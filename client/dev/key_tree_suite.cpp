/*
 * Checks the key tree against fixed results and against its own rules. The first cases walk the
 * tree by hand from the root to the second child, comparing key and chain code at each node. The
 * later ones call deriveKey, which must reach the same end in one call, give the same result
 * twice, and give another when the path or the usage changes. Comparisons are made on hex text,
 * which hex() produces from the derived bytes.
 */
#include "dev/crypto_suites.h"
#include "dev/test_runner.h"

#include "encryption/key_tree.h"

namespace tandry::devtests {

namespace {

// Fixed inputs and the outputs they must give, computed apart from this client.
const QByteArray kSeed = QByteArrayLiteral("test seed");
const QString kUsage = QStringLiteral("test usage");
const QStringList kPath{QStringLiteral("child1"), QStringLiteral("child2")};

constexpr auto kRootKey = "E6E55652456F9FE47D6FF46CA3614E85B499F77E7B340FBBB1553307CEDC1E74";
constexpr auto kRootChainCode = "81ECFD529E8EF95DD5C06CFE169158CF02B7C09A33746C527B4BD4D740B9CC5A";
constexpr auto kChild1Key = "D5EAE039FB9143E9433BB1ADC104C2FF5D7FA6751E680B4B1CBC7ADF1AF65BF3";
constexpr auto kChild1ChainCode = "8AA339189BAB38B51DD8770B1498682BCB03E42240E273041ACC7E3DF62FE868";
constexpr auto kChild2Key = "1011C097D2105D27362B987A631496BBF68B836124D1D072E9D1613C6028CF75";
constexpr auto kChild2ChainCode = "BE98EF894B1C62B8253B480DD415B6EB707028362F2FCECF2CB3871DB8B007F1";

QString hex(const SecureBytes& bytes) {
    // toHex() writes lower-case letters, while the expected constants are in upper case; without
    // toUpper() equal bytes would compare as different.
    return QString::fromLatin1(bytes.toByteArray().toHex()).toUpper();
}

} // namespace

void keyDerivationSuite() {
    describe(QStringLiteral("Key Derivation Tests"), [] {
        it(QStringLiteral("deriveSecretKeyTreeRoot should produce correct root key and chain code"), [] {
            const KeyTreeNode root = deriveSecretKeyTreeRoot(kSeed, kUsage);
            expect(hex(root.key)).toBe(QString::fromLatin1(kRootKey));
            expect(hex(root.chainCode)).toBe(QString::fromLatin1(kRootChainCode));
        });
        it(QStringLiteral("deriveSecretKeyTreeChild should produce correct child key and chain code"), [] {
            const KeyTreeNode root = deriveSecretKeyTreeRoot(kSeed, kUsage);
            // Only the chain code leads on to a child; the parent's key takes no part in this
            // call.
            const KeyTreeNode first = deriveSecretKeyTreeChild(root.chainCode.view(), kPath[0]);
            expect(hex(first.key)).toBe(QString::fromLatin1(kChild1Key));
            expect(hex(first.chainCode)).toBe(QString::fromLatin1(kChild1ChainCode));
            // This step starts from the computed chain code, not from the constant, so an error in
            // the first child carries on into the second.
            const KeyTreeNode second = deriveSecretKeyTreeChild(first.chainCode.view(), kPath[1]);
            expect(hex(second.key)).toBe(QString::fromLatin1(kChild2Key));
            expect(hex(second.chainCode)).toBe(QString::fromLatin1(kChild2ChainCode));
        });
        // kPath has two elements, so the result must be the second child's key from the stepwise
        // case.
        it(QStringLiteral("deriveKey should produce correct final key for given path"),
           [] { expect(hex(deriveKey(kSeed, kUsage, kPath))).toBe(QString::fromLatin1(kChild2Key)); });
        it(QStringLiteral("deriveKey should be deterministic"),
           [] { expect(hex(deriveKey(kSeed, kUsage, kPath))).toBe(hex(deriveKey(kSeed, kUsage, kPath))); });
        it(QStringLiteral("deriveKey should produce different keys for different paths"), [] {
            // The longer path begins with the same two elements, so the case shows that one
            // further level changes the key.
            const QStringList longer = kPath + QStringList{QStringLiteral("additional")};
            (!expect(hex(deriveKey(kSeed, kUsage, longer)))).toBe(hex(deriveKey(kSeed, kUsage, kPath)));
        });
        it(QStringLiteral("deriveKey should produce different keys for different usages"), [] {
            const QString other = kUsage + QStringLiteral("different");
            (!expect(hex(deriveKey(kSeed, other, kPath)))).toBe(hex(deriveKey(kSeed, kUsage, kPath)));
        });
    });
}

} // namespace tandry::devtests
