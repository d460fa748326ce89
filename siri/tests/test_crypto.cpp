/*
 * Checks the base64 codec, the two kinds of box opening and the JSON envelopes against literal
 * tables, a file of vectors, and data sealed on the spot by libsodium or the test helpers. The
 * vector tests chain the parts: a content secret unwraps a data key, and that key, encoded again
 * as base64, opens an envelope. The opening functions report refusal as an empty optional, while
 * encrypt throws a TDError. Tests share no state, since each makes its own keys or parses the
 * vector file anew.
 */
#include "siri/td_box.h"
#include "siri/td_bytes.h"
#include "siri/td_crypto.h"
#include "siri/td_error.h"
#include "support/siri_world.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <fstream>

using namespace tandry::siri;
using siri_test::ContentKeys;
using siri_test::randomBytes;

namespace {

// The path is made by joining adjacent literals, so SIRI_TEST_DATA must be a string literal. If
// the file can't be read, parse throws and the test fails instead of running on empty data.
nlohmann::json vectors() {
    std::ifstream file(SIRI_TEST_DATA "/crypto.json");
    return nlohmann::json::parse(file);
}

// value() throws when the text does not decode, so a damaged vector stops the test instead of
// being compared as empty bytes.
Bytes b64(const nlohmann::json& value) {
    return decodeBase64(value.get<std::string>()).value();
}

Bytes hex(const nlohmann::json& value) {
    const std::string text = value.get<std::string>();
    Bytes out;
    // Reads two digits a step, so "0aff" gives 10 and 255. Writing the bound as i + 1 < size()
    // keeps empty text from wrapping the unsigned size, and a lone last digit is dropped.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

Bytes bytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

} // namespace

TEST(Base64, DecodesOnlyStrictStandardBase64) {
    // nullopt stands for refusal and an empty string for a successful decode to no bytes. The
    // first row depends on keeping the two apart.
    struct Case {
        const char* text;
        std::optional<std::string> decoded;
    };
    // For "QUI=" the letters stand for 16, 20 and 8, or 010000 010100 001000 in bits; the first
    // sixteen bits are 0x41 0x42, "AB", and the last two are dropped. "+/+/" covers the two
    // characters in which base64url differs.
    const Case cases[] = {
        {"", std::string()},
        {"QUJD", std::string("ABC")},
        {"QUI=", std::string("AB")},
        {"QQ==", std::string("A")},
        {"+/+/", std::string("\xfb\xff\xbf")},
        {"QUI", std::nullopt},      // padding required
        {"QQ", std::nullopt},       // padding required
        {"QUJD\n", std::nullopt},   // trailing line break
        {"QU JD", std::nullopt},    // blank inside
        {"-_-_", std::nullopt},     // base64url alphabet
        {"QUJD====", std::nullopt}, // padding where data belongs
        {"Q===", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto decoded = decodeBase64(c.text);
        if (c.decoded)
            EXPECT_EQ(decoded, bytes(*c.decoded)) << c.text;
        else
            EXPECT_FALSE(decoded) << c.text;
    }
    EXPECT_EQ(encodeBase64(bytes("AB")), "QUI=");
}

TEST(Vectors, SessionKeyOpensWithContentSecretAndItsEnvelopeOpens) {
    const auto v = vectors();
    const Bytes contentSecret = b64(v["contentKeyPair"]["secretKey"]);
    // openSessionKey takes the base64 text as it is, whereas open and secretboxOpen take raw bytes
    // that the caller has already split.
    const auto dataKey =
        TDBox::openSessionKey(v["wrappedDataKey"]["wrapped"].get<std::string>(), contentSecret);
    ASSERT_TRUE(dataKey);
    EXPECT_EQ(encodeBase64(*dataKey), v["wrappedDataKey"]["dataKey"]);
    EXPECT_EQ(decodeBase64(v["wrappedDataKey"]["wrapped"].get<std::string>())->size(), 105u);

    // decrypt wants its key as base64 text, so the raw data key has to be encoded again first.
    const auto opened =
        TDCrypto::decrypt(v["aesEnvelope"]["envelope"].get<std::string>(), encodeBase64(*dataKey));
    ASSERT_TRUE(opened);
    // Both sides are compared as parsed JSON, so spacing and the order of object keys in the
    // stored plaintext don't matter.
    EXPECT_EQ(*opened, nlohmann::json::parse(v["aesEnvelope"]["plaintext"].get<std::string>()));
    EXPECT_EQ((*opened)["content"]["text"], "h\u00e9llo \u2713 w\u00f6rld");

    // A payload that is a bare JSON string never comes out of decrypt.
    EXPECT_FALSE(
        TDCrypto::decrypt(v["aesEnvelopeString"]["envelope"].get<std::string>(), encodeBase64(*dataKey)));
}

TEST(Vectors, BoxAndSecretboxEnvelopesOpen) {
    const auto v = vectors();
    // Each envelope names the vector that holds its key, so other vectors can be swapped in.
    const auto& secretboxVector = v["secretboxEnvelope"];
    const Bytes accountSecret = hex(v[secretboxVector["key"].get<std::string>()]["hex"]);
    const Bytes secretbox = b64(secretboxVector["envelope"]);
    // The envelope begins with the 24-byte nonce, and the rest is the authenticator with the
    // ciphertext. Comparing the slice with the stored nonce below shows that the cut is in the
    // right place before anything is opened.
    const Bytes nonce(secretbox.begin(), secretbox.begin() + 24);
    const Bytes sealed(secretbox.begin() + 24, secretbox.end());
    EXPECT_EQ(nonce, b64(secretboxVector["nonce"]));
    EXPECT_EQ(TDBox::secretboxOpen(sealed, nonce, accountSecret),
              bytes(secretboxVector["plaintext"].get<std::string>()));

    const auto& boxVector = v["boxEnvelope"];
    const Bytes recipientSecret = b64(v[boxVector["recipient"].get<std::string>()]["secretKey"]);
    const Bytes box = b64(boxVector["envelope"]);
    // A box envelope carries the sender's public key in bytes 0 to 31, the nonce in 32 to 55 and
    // the sealed part from 56 on.
    const Bytes senderPublic(box.begin(), box.begin() + 32);
    const Bytes boxNonce(box.begin() + 32, box.begin() + 56);
    const Bytes boxSealed(box.begin() + 56, box.end());
    EXPECT_EQ(TDBox::open(boxSealed, boxNonce, senderPublic, recipientSecret), b64(boxVector["plaintext"]));
}

TEST(Box, WrappedKeyBounds) {
    const ContentKeys account = ContentKeys::generate();
    const ContentKeys other = ContentKeys::generate();
    const Bytes dataKey = randomBytes(32);
    const Bytes wrapped = *decodeBase64(siri_test::wrapDataKey(dataKey, account.publicKey));
    // The 105 bytes are 57 ahead of the authenticator, 16 of authenticator and 32 of data key.
    ASSERT_EQ(wrapped.size(), 105u);

    // Works on a copy, so the good wrapped key stays intact for the other rows and the loop below.
    auto withVersion = [&](std::uint8_t version) {
        Bytes copy = wrapped;
        copy[0] = version;
        return copy;
    };
    // One byte of plaintext gives 57 + 16 + 1 = 74 bytes, the shortest form that opens. Cutting
    // one more leaves 73, an authenticator with no ciphertext behind it.
    const Bytes oneBytePlain = *decodeBase64(siri_test::wrapDataKey(Bytes{7}, account.publicKey));
    ASSERT_EQ(oneBytePlain.size(), 74u);
    const Bytes truncated(oneBytePlain.begin(), oneBytePlain.end() - 1);

    struct Case {
        const char* what;
        std::string text;
        // A reference, so the keys must outlive the table; a temporary in a row would be gone
        // before the loop reads it.
        const ContentKeys& keys;
        std::optional<Bytes> expected;
    };
    const Case cases[] = {
        {"standard 105-byte form", encodeBase64(wrapped), account, dataKey},
        {"74 bytes: one byte of plaintext", encodeBase64(oneBytePlain), account, Bytes{7}},
        {"73 bytes", encodeBase64(truncated), account, std::nullopt},
        {"version 1", encodeBase64(withVersion(1)), account, std::nullopt},
        {"another account's key", encodeBase64(wrapped), other, std::nullopt},
        {"not base64", "not base64!", account, std::nullopt},
        {"base64 with a line break", encodeBase64(wrapped) + "\n", account, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDBox::openSessionKey(c.text, c.keys.secretKey), c.expected) << c.what;

    // Every single flipped bit of the authenticator or ciphertext is caught.
    for (std::size_t at = 57; at < wrapped.size(); ++at) {
        // A fresh copy each round keeps the flips from adding up, so a failure points to one byte
        // between 57 and 104.
        Bytes flipped = wrapped;
        flipped[at] ^= 0x01;
        EXPECT_FALSE(TDBox::openSessionKey(encodeBase64(flipped), account.secretKey)) << "byte " << at;
    }
    // A content secret key of the wrong length is refused before any opening.
    EXPECT_FALSE(TDBox::openSessionKey(encodeBase64(wrapped), Bytes(31, 1)));
}

TEST(Box, OpensWhatLibsodiumSealsAndNothingElse) {
    const ContentKeys sender = ContentKeys::generate();
    const ContentKeys recipient = ContentKeys::generate();
    const Bytes message = bytes("the data key or anything else");
    const Bytes nonce = randomBytes(24);
    // The "easy" functions of libsodium put a 16-byte authenticator in front of the ciphertext, so
    // the buffer must be that much longer than the message.
    Bytes box(message.size() + 16);
    // Sealing takes the recipient's public and the sender's secret key; opening takes the opposite
    // halves. ASSERT stops here on failure, as the refusals below would prove nothing about an
    // unsealed buffer.
    ASSERT_EQ(0, crypto_box_easy(box.data(), message.data(), message.size(), nonce.data(),
                                 recipient.publicKey.data(), sender.secretKey.data()));
    const Bytes key = randomBytes(32);
    Bytes secretbox(message.size() + 16);
    ASSERT_EQ(
        0, crypto_secretbox_easy(secretbox.data(), message.data(), message.size(), nonce.data(), key.data()));

    // This success shows that the inputs fit together, so each refusal after it comes from the one
    // argument that was changed.
    EXPECT_EQ(TDBox::open(box, nonce, sender.publicKey, recipient.secretKey), message);
    EXPECT_FALSE(TDBox::open(box, randomBytes(24), sender.publicKey, recipient.secretKey));
    EXPECT_FALSE(TDBox::open(box, nonce, ContentKeys::generate().publicKey, recipient.secretKey));
    EXPECT_FALSE(TDBox::open(box, nonce, sender.publicKey, ContentKeys::generate().secretKey));
    // Fifteen bytes can't hold the 16-byte authenticator, so the box must be refused rather than
    // have its length less 16 wrap around.
    EXPECT_FALSE(
        TDBox::open(Bytes(box.begin(), box.begin() + 15), nonce, sender.publicKey, recipient.secretKey));
    // libsodium takes nonces and keys as bare pointers without lengths, so a 23-byte nonce has to
    // be refused before the call or it would be read past its end.
    EXPECT_FALSE(TDBox::open(box, Bytes(23), sender.publicKey, recipient.secretKey));
    EXPECT_FALSE(TDBox::open(box, nonce, Bytes(33), recipient.secretKey));

    EXPECT_EQ(TDBox::secretboxOpen(secretbox, nonce, key), message);
    EXPECT_FALSE(TDBox::secretboxOpen(secretbox, nonce, randomBytes(32)));
    EXPECT_FALSE(TDBox::secretboxOpen(secretbox, randomBytes(24), key));
    EXPECT_FALSE(TDBox::secretboxOpen(secretbox, nonce, Bytes(16)));
    EXPECT_FALSE(TDBox::secretboxOpen(Bytes(15), nonce, key));
}

TEST(Gcm, SealsFreshEnvelopesThatOpenToTheValue) {
    const std::string key = siri_test::randomKeyBase64();
    const nlohmann::json value = {{"role", "user"}, {"text", "caf\u00e9"}};
    const std::string first = TDCrypto::encrypt(value, key);
    const std::string second = TDCrypto::encrypt(value, key);
    // Equal values under the same key must still give different envelopes, since reusing a nonce
    // under one key breaks GCM.
    EXPECT_NE(first, second);
    EXPECT_EQ(TDCrypto::decrypt(first, key), value);
    EXPECT_EQ(TDCrypto::decrypt(second, key), value);
    const Bytes envelope = *decodeBase64(first);
    EXPECT_EQ(envelope[0], 0x00);
    // The ciphertext is as long as the compact dump() text, with a fixed 29 bytes added. Sealing
    // an indented dump would break this sum.
    EXPECT_EQ(envelope.size(), value.dump().size() + 29);
    EXPECT_EQ(TDCrypto::decrypt(TDCrypto::encrypt(nlohmann::json::array({1, 2}), key), key),
              nlohmann::json({1, 2}));
}

TEST(Gcm, RefusesBadKeysEnvelopesAndPayloads) {
    const Bytes rawKey = randomBytes(32);
    const std::string key = encodeBase64(rawKey);
    const Bytes good = *decodeBase64(TDCrypto::encrypt({{"a", 1}}, key));

    Bytes versionOne = good;
    versionOne[0] = 0x01;
    Bytes flipped = good;
    flipped[20] ^= 0x80;
    // {"a":1} is 7 characters, so the good envelope has 36 bytes and its first 29 carry no
    // ciphertext at all.
    const Bytes header29(good.begin(), good.begin() + 29);

    std::string keyUrl = key;
    for (char& c : keyUrl)
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    // A random key may hold neither + nor /, and the swapped text would then equal the valid key.
    // Overwriting the first two characters makes sure that the row has a character from the
    // base64url alphabet.
    const std::string keyUrlOnly = keyUrl != key ? keyUrl : "-_" + key.substr(2);

    struct Case {
        const char* what;
        std::string envelope;
        std::string key;
    };
    const Case cases[] = {
        {"version byte 1", encodeBase64(versionOne), key},
        {"a flipped bit", encodeBase64(flipped), key},
        {"29 bytes: no ciphertext", encodeBase64(header29), key},
        {"another key", encodeBase64(good), siri_test::randomKeyBase64()},
        {"key with a trailing newline", encodeBase64(good), key + "\n"},
        {"key in base64url", encodeBase64(good), keyUrlOnly},
        {"key of 31 bytes", encodeBase64(good), encodeBase64(Bytes(31, 1))},
        {"envelope not base64", "%%%%", key},
        {"envelope with a line break", encodeBase64(good) + "\n", key},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(TDCrypto::decrypt(c.envelope, c.key)) << c.what;
    // The unspoiled envelope opens under the same key, so the refusals above come from what each
    // row changed.
    EXPECT_EQ(TDCrypto::decrypt(encodeBase64(good), key), nlohmann::json({{"a", 1}}));

    for (const std::string& badKey : {key + "\n", keyUrlOnly, encodeBase64(Bytes(31, 1)), std::string("")}) {
        // A bad key makes encrypt throw instead of returning something empty. ADD_FAILURE is
        // reached only when nothing was thrown, and an exception of another type leaves the loop
        // and fails the test.
        try {
            TDCrypto::encrypt({{"a", 1}}, badKey);
            ADD_FAILURE() << "encrypt accepted " << badKey;
        } catch (const TDError& error) {
            EXPECT_EQ(error, TDError::crypto());
        }
    }
}
