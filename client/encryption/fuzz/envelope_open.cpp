// Opens arbitrary bytes as every envelope kind under fixed keys: AES data envelope, box, secretbox and
// wrapped data key. Nothing may crash or read out of bounds; a wrong or damaged envelope is simply nullopt.
#include "encryption/aes_gcm.h"
#include "encryption/encoding.h"
#include "encryption/encryption.h"
#include "encryption/json.h"
#include "encryption/json_text.h"

#include <cstdint>
#include <cstdlib>

namespace {

// The keys of the seed corpus: bytes 00..1f as account secret, and the data key of the crypto vectors.
const QByteArray& accountSecret() {
    static const QByteArray secret = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"
                                                         "101112131415161718191a1b1c1d1e1f");
    return secret;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto root = tandry::Encryption::create(accountSecret());
    static const auto aes = tandry::AES256Encryption::create(
        *tandry::decodeBase64(u"UdxszWj7kVkcqMhpK07XJQiJWTMrrqY4YNj3aF1KvnA="));
    static const auto secretbox = tandry::SecretBoxEncryption::create(accountSecret());

    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    aes->decrypt({input});
    secretbox->decrypt({input});
    tandry::decryptBox(input, root->getContentSecretKey().view());
    root->decryptEncryptionKey(tandry::encodeBase64(input));
    root->decryptEncryptionKey(QString::fromLatin1(input));
    tandry::decryptAESGCMString(QString::fromLatin1(input),
                                QStringLiteral("UdxszWj7kVkcqMhpK07XJQiJWTMrrqY4YNj3aF1KvnA="));
    // The fast path for well-formed objects and arrays must agree with the general reading.
    const auto general =
        tandry::parseJson(tandry::encodeUTF8(tandry::trimScriptWhiteSpace(tandry::decodeUTF8(input))));
    if (tandry::parseJsonPlaintext(input) != general)
        std::abort();
    return 0;
}
