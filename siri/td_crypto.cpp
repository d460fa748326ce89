/*
 * Seals JSON values into AES-256-GCM envelopes and opens them again, with OpenSSL for the cipher
 * and libsodium for the nonce. encrypt writes all parts into one buffer and encodes it; decrypt
 * cuts the same layout apart and parses the text only once the tag has been verified. A bad key
 * makes encrypt throw, but decrypt return nothing.
 */
#include "siri/td_crypto.h"

#include "siri/td_bytes.h"
#include "siri/td_error.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <memory>
#include <stdexcept>

namespace tandry::siri {
namespace {

constexpr std::size_t keyLength = 32;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The deleter frees the context on every way out, exceptions included.
CipherContext newContext() {
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context)
        throw std::runtime_error("The AES-GCM cipher could not be created.");
    return context;
}

// OpenSSL reads the key through a bare pointer, so its length has to be settled here.
std::optional<Bytes> decodeKey(std::string_view keyBase64) {
    auto key = decodeBase64(keyBase64);
    if (!key || key->size() != keyLength)
        return std::nullopt;
    return key;
}

} // namespace

std::string TDCrypto::encrypt(const nlohmann::json& value, std::string_view keyBase64) {
    const auto key = decodeKey(keyBase64);
    if (!key)
        throw TDError::crypto();
    const std::string plain = value.dump(); // throws on text that is not UTF-8

    ensureSodium();
    // GCM does not pad, so the ciphertext is as long as the text: "{}" makes 1 + 12 + 2 + 16 = 31
    // bytes.
    Bytes out(1 + nonceLength + plain.size() + tagLength);
    out[0] = 0x00;
    // Each message needs a new nonce: a repeat under the same key would expose how two texts
    // relate and let tags be forged.
    randombytes_buf(out.data() + 1, nonceLength);

    auto context = newContext();
    int written = 0;
    int final = 0;
    const auto* input = reinterpret_cast<const unsigned char*>(plain.data());
    unsigned char* cipherText = out.data() + 1 + nonceLength;
    // The order matters: the cipher is chosen first, then the nonce length, then key and nonce are
    // set, and the tag can be read only after the final step.
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonceLength), nullptr) !=
            1 ||
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key->data(), out.data() + 1) != 1 ||
        EVP_EncryptUpdate(context.get(), cipherText, &written, input, static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), cipherText + written, &final) != 1 ||
        static_cast<std::size_t>(written + final) != plain.size() ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tagLength),
                            cipherText + plain.size()) != 1)
        throw TDError::crypto();
    return encodeBase64(out);
}

std::optional<nlohmann::json> TDCrypto::decrypt(std::string_view envelope, std::string_view keyBase64) {
    const auto key = decodeKey(keyBase64);
    if (!key)
        return std::nullopt;
    const auto bytes = decodeBase64(envelope);
    if (!bytes || bytes->size() < minimumEnvelope || (*bytes)[0] != 0x00)
        return std::nullopt;

    const unsigned char* nonce = bytes->data() + 1;
    const unsigned char* cipherText = nonce + nonceLength;
    // The minimum envelope of 30 bytes leaves at least 1 byte here; a shorter one would wrap the
    // unsigned subtraction.
    const std::size_t cipherLength = bytes->size() - 1 - nonceLength - tagLength;
    Bytes tag(cipherText + cipherLength, cipherText + cipherLength + tagLength);
    std::string plain(cipherLength, '\0');

    auto context = newContext();
    int written = 0;
    int final = 0;
    auto* output = reinterpret_cast<unsigned char*>(plain.data());
    // The update step writes plain text that is not yet authenticated. Only the final step
    // compares the tag, which must be set before it, so nothing may use the text until that step
    // succeeds.
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonceLength), nullptr) !=
            1 ||
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key->data(), nonce) != 1 ||
        EVP_DecryptUpdate(context.get(), output, &written, cipherText, static_cast<int>(cipherLength)) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tagLength), tag.data()) !=
            1 ||
        EVP_DecryptFinal_ex(context.get(), output + written, &final) != 1)
        return std::nullopt;

    auto value = nlohmann::json::parse(plain, nullptr, /*allow_exceptions=*/false);
    // encrypt accepts a bare number or string, but such a payload does not come back: an envelope
    // holding 5 gives nothing.
    if (!value.is_object() && !value.is_array())
        return std::nullopt; // also a payload that did not parse (a "discarded" value)
    return value;
}

} // namespace tandry::siri
