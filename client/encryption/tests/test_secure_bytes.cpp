/*
 * Checks who holds the secret bytes after a SecureBytes is copied, moved, wiped or filled from a
 * plain array or a random source. A copy keeps its own bytes, while a move or takeOver() must
 * leave the place the bytes came from empty or zeroed. randomSecret() is given a counting source
 * to make its output predictable.
 */
#include "encryption/random_source.h"
#include "encryption/secure_bytes.h"

#include <QTest>

using tandry::SecureBytes;

class TestSecureBytes : public QObject {
    Q_OBJECT
private slots:
    void copiesAreIndependentOfEachOther() {
        SecureBytes original(QByteArrayView("secret key bytes"));
        SecureBytes copy = original;
        original.wipe();
        QVERIFY(original.isEmpty());
        QCOMPARE(copy.toByteArray(), QByteArray("secret key bytes"));

        SecureBytes assigned(QByteArrayView("other"));
        assigned = copy;
        // Writing through copy must not show in assigned, as it would if the assignment shared the
        // buffer.
        copy.data()[0] = 'S';
        QCOMPARE(assigned.toByteArray(), QByteArray("secret key bytes"));
    }

    void movingLeavesNothingBehind() {
        SecureBytes source(QByteArrayView("0123456789abcdef"));
        SecureBytes target(std::move(source));
        QVERIFY(source.isEmpty()); // NOLINT(bugprone-use-after-move): the moved-from state is what is tested
        QCOMPARE(target.size(), std::size_t(16));
        SecureBytes assigned;
        assigned = std::move(target);
        QVERIFY(target.isEmpty()); // NOLINT(bugprone-use-after-move)
        QCOMPARE(assigned.toByteArray(), QByteArray("0123456789abcdef"));
    }

    void zeroedHasTheAskedSize() {
        const SecureBytes zeros = SecureBytes::zeroed(32);
        QCOMPARE(zeros.toByteArray(), QByteArray(32, '\0'));
        QVERIFY(SecureBytes().view().isEmpty());
    }

    void takingOverZeroesTheArrayItCameIn() {
        QByteArray plain(32, 'k');
        const QByteArray otherCopy = plain; // shares the bytes until the take-over detaches them
        const SecureBytes taken = SecureBytes::takeOver(plain);
        QCOMPARE(taken.toByteArray(), QByteArray(32, 'k'));
        // The array keeps its length of 32; only its content turns to zero.
        QCOMPARE(plain, QByteArray(32, '\0'));
        QCOMPARE(otherCopy, QByteArray(32, 'k'));
    }

    void aFreshSecretIsDrawnFromTheSource() {
        unsigned char next = 0;
        const tandry::RandomSource counting = [&next](unsigned char* out, std::size_t size) {
            for (std::size_t i = 0; i < size; ++i)
                out[i] = next++;
        };
        const SecureBytes secret = tandry::randomSecret(4, counting);
        // The length is given because the first byte is zero and would end a plain C string at
        // once.
        QCOMPARE(secret.toByteArray(), QByteArray("\x00\x01\x02\x03", 4));
        // With no source given, two draws of 32 bytes are equal only by a negligible chance.
        QVERIFY(tandry::randomSecret(32).toByteArray() != tandry::randomSecret(32).toByteArray());
    }
};

QTEST_GUILESS_MAIN(TestSecureBytes)
#include "test_secure_bytes.moc"
