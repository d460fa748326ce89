// Every road a key takes through this library leaves it only in wiped memory: no heap block that still holds
// the key's bytes is ever freed. Runs under AddressSanitizer (the asan preset), which shows every block to
// the watch before it is freed; elsewhere it skips.

#include "encryption/aes_gcm.h"
#include "encryption/artifact_encryption.h"
#include "encryption/backup_key.h"
#include "encryption/encoding.h"
#include "encryption/encryption.h"
#include "support/freed_secret_watch.h"

#include <QJsonObject>
#include <QTest>
#include <functional>

using namespace tandry;
using tandry::testing::FreedSecretWatch;

namespace {

// Bytes no other value here shares, written straight into wiped memory.
SecureBytes patternKey(unsigned char seed) {
    // Byte i is seed + 37 * i cut to eight bits, so seed 1 gives 1, 38, 75 and so on. As 37 is
    // odd, the 32 bytes of one key all differ.
    return randomSecret(32, [seed](unsigned char* out, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i)
            out[i] = static_cast<unsigned char>(seed + 37 * i);
    });
}

} // namespace

class TestKeyMemory : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // Qt Test calls init before each test function, and a skip here keeps that function's body
        // from running, so a build without the hook reports skips instead of passes.
        if (!FreedSecretWatch::available())
            QSKIP("needs AddressSanitizer's free hook (the asan preset)");
    }

    // The watch does see a key freed unwiped: without this the other cases would pass for nothing.
    void aPlainCopyOfAKeyIsCaught() {
        const SecureBytes key = patternKey(1);
        // The braces below end the copy's life while the watch is still counting, so its heap
        // block is already freed when the count is read.
        const FreedSecretWatch watch(key.view());
        { const QByteArray copy = key.toByteArray(); }
        QCOMPARE(watch.unwipedFrees(), 1);
        { const auto decoded = decodeBase64(encodeBase64(key.view())); }
        // The count adds up over the watch's life: one for the copy above, one for the decoded
        // bytes. The base64 text in between adds nothing, as it does not hold the raw bytes.
        QCOMPARE(watch.unwipedFrees(), 2);
    }

    void keysStayInWipedMemory() {
        const SecureBytes secret = patternKey(2);
        const auto root = Encryption::create(secret.view());
        const SecureBytes key = patternKey(3);
        const QString wrapped = encodeBase64(root->encryptEncryptionKey(key.view()));
        // toByteArray makes plain copies that are freed unwiped right here. They go uncounted
        // because no watch exists yet, so such setup must stay ahead of the loop.
        const QString standard = QString::fromLatin1(key.toByteArray().toBase64());
        const QString url = QString::fromLatin1(
            key.toByteArray().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        const QString backup = *formatSecretKeyForBackup(url).text;
        const QByteArray boxed = *encryptBox(key.view(), root->contentDataKey());
        const QString sealedText = *encryptAESGCMString(QStringLiteral("x"), standard);

        // A QVERIFY that fails inside a lambda returns from that lambda alone, so the loop still
        // goes on to the remaining roads.
        const QList<std::pair<const char*, std::function<void()>>> roads{
            {"unwrapping a data key",
             [&] {
                 const auto opened = root->decryptEncryptionKey(wrapped);
                 QVERIFY(opened && opened->view() == key.view());
             }},
            {"sessions and machines opened with their keys",
             [&] {
                 // A second instance made from the same secret can open what root wrapped. It is
                 // built and destroyed inside the road, so its teardown is watched too.
                 const auto other = Encryption::create(secret.view());
                 const auto opened = other->decryptEncryptionKey(wrapped);
                 other->initializeSessions({{"s", opened}, {"legacy", std::nullopt}});
                 other->initializeMachines({{"m", opened}});
                 QVERIFY(other->getSessionDataKey("s")->view() == key.view());
                 QVERIFY(other->getMachineEncryption("m"));
                 other->removeSessionEncryption("s");
             }},
            {"opening a box",
             [&] {
                 QVERIFY(decryptBox(boxed, root->getContentSecretKey().view()));
             }},
            {"text forms of a key",
             [&] {
                 QCOMPARE(encodeBase64(key.view()), standard);
                 QCOMPARE(encodeBase64(key.view(), Base64Variant::Url), url);
                 QVERIFY(decodeBase64Secret(standard)->view() == key.view());
                 QVERIFY(decodeBase64Secret(url, Base64Variant::Url)->view() == key.view());
                 // The first 40 characters encode 30 of the key's bytes, so a decoder may already
                 // hold most of the key when it meets the bad character. The refusal is watched
                 // like a success.
                 QVERIFY(!decodeBase64Secret(standard.left(40) + "*=="));
             }},
            {"the backup form",
             [&] {
                 QCOMPARE(formatSecretKeyForBackup(url).text, std::optional(backup));
                 QCOMPARE(parseBackupSecretKey(backup).text, std::optional(url));
                 QCOMPARE(normalizeSecretKey(url).text, std::optional(url));
             }},
            {"AES text forms under a key given as text",
             [&] {
                 QVERIFY(encryptAESGCMString(QStringLiteral("y"), standard));
                 QCOMPARE(decryptAESGCMString(sealedText, standard), std::optional(QStringLiteral("x")));
             }},
            {"an artifact's key",
             [&] {
                 const auto artifact = ArtifactEncryption::create(key.view());
                 QVERIFY(artifact->decryptHeader(artifact->encryptHeader(QJsonObject{{"title", "t"}})));
             }},
            {"an account root",
             [&] {
                 QVERIFY(Encryption::create(key.view()));
             }},
        };
        QStringList leaking;
        for (const auto& [name, road] : roads) {
            // A new watch per road starts from zero, so a leak is charged to the road that caused
            // it.
            const FreedSecretWatch watch(key.view());
            road();
            if (watch.unwipedFrees() > 0)
                leaking.append(QString::fromLatin1(name));
        }
        // Names are collected first and compared once, so a failure lists all the leaking roads
        // rather than just the first.
        QCOMPARE(leaking, QStringList());
    }
};

QTEST_GUILESS_MAIN(TestKeyMemory)
#include "test_key_memory.moc"
