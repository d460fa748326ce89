/*
 * Makes the random keys, snapshots, live rows and sealed records that tests feed to the Siri code,
 * and a throwaway home folder to hold a snapshot. Keys differ on each run, so a test has to read a
 * key back from the JSON or pair it was given before it can seal or open anything with it. On
 * disk, TempHome creates the container first, writeSnapshot fills it, and lookup leads the loader
 * to it.
 */
#include "support/siri_world.h"

#include "siri/td_crypto.h"

#include <sodium.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace siri_test {

using tandry::siri::encodeBase64;

ContentKeys ContentKeys::generate() {
    tandry::siri::ensureSodium();
    ContentKeys keys{Bytes(crypto_box_PUBLICKEYBYTES), Bytes(crypto_box_SECRETKEYBYTES)};
    crypto_box_keypair(keys.publicKey.data(), keys.secretKey.data());
    return keys;
}

std::string ContentKeys::secretBase64() const {
    return encodeBase64(secretKey);
}

Bytes randomBytes(std::size_t count) {
    tandry::siri::ensureSodium();
    Bytes out(count);
    randombytes_buf(out.data(), out.size());
    return out;
}

std::string randomKeyBase64() {
    return encodeBase64(randomBytes(32));
}

// The ephemeral pair lives only for this call. Its public half travels in clear beside the nonce
// because the recipient needs both to open the box. For a 32-byte key the parts add up to 1 + 32 +
// 24 + 48 = 105 bytes, the last part being the key plus its 16-byte tag.
std::string wrapDataKey(const Bytes& dataKey, const Bytes& recipientPublicKey) {
    const ContentKeys ephemeral = ContentKeys::generate();
    const Bytes nonce = randomBytes(crypto_box_NONCEBYTES);
    Bytes box(dataKey.size() + crypto_box_MACBYTES);
    if (crypto_box_easy(box.data(), dataKey.data(), dataKey.size(), nonce.data(), recipientPublicKey.data(),
                        ephemeral.secretKey.data()) != 0)
        throw std::runtime_error("crypto_box_easy");
    Bytes out{0x00};
    out.insert(out.end(), ephemeral.publicKey.begin(), ephemeral.publicKey.end());
    out.insert(out.end(), nonce.begin(), nonce.end());
    out.insert(out.end(), box.begin(), box.end());
    return encodeBase64(out);
}

json sessionJson(const std::string& id, const std::string& name, bool active, bool thinking,
                 double lastActivityAt) {
    return {{"id", id},
            {"name", name},
            {"folder", name},
            {"machine", ""},
            {"active", active},
            {"thinking", thinking},
            {"lastActivityAt", lastActivityAt},
            {"flavor", "claude"},
            {"permissionMode", "default"},
            {"model", nullptr},
            {"fallbackModel", nullptr},
            {"effort", nullptr},
            {"key", randomKeyBase64()}};
}

json snapshotJson(const std::string& serverUrl, const json& sessions, const ContentKeys* keys) {
    return {
        {"v", 1},
        {"serverUrl", serverUrl},
        {"token", testToken},
        {"systemPrompt", testPrompt},
        {"sessions", sessions},
        {"contentKey", keys ? json(keys->secretBase64()) : json(nullptr)},
        {"machines", {{"m1", "Studio"}}},
        {"defaults", {{"permissionMode", "acceptEdits"}, {"model", "opus"}, {"fallbackModel", "sonnet"}}}};
}

// One fresh key both seals the metadata and goes out wrapped, so a reader must unwrap it before
// the metadata opens. A caller that wants to seal messages with the same key takes it through
// dataKeyBase64; null skips that.
json liveRow(const std::string& id, bool active, const ContentKeys& keys, const json& metadata,
             std::string* dataKeyBase64) {
    const Bytes dataKey = randomBytes(32);
    if (dataKeyBase64)
        *dataKeyBase64 = encodeBase64(dataKey);
    return {{"id", id},
            {"active", active},
            {"thinking", false},
            {"updatedAt", 1000},
            {"dataEncryptionKey", wrapDataKey(dataKey, keys.publicKey)},
            {"metadata", tandry::siri::TDCrypto::encrypt(metadata, encodeBase64(dataKey))}};
}

json agentOutputRecord(const std::string& text) {
    return {{"role", "agent"},
            {"content",
             {{"type", "output"},
              {"data",
               {{"type", "assistant"},
                {"message", {{"content", json::array({{{"type", "text"}, {"text", text}}})}}}}}}}};
}

json userTextRecord(const std::string& text) {
    return {{"role", "user"}, {"content", {{"type", "text"}, {"text", text}}}};
}

json sealedMessage(const json& record, const std::string& keyBase64) {
    return {{"id", "msg"},
            {"content", {{"t", "encrypted"}, {"c", tandry::siri::TDCrypto::encrypt(record, keyBase64)}}}};
}

TempHome::TempHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tandry-siri-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer, and
    // pattern holds the real path afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp");
    home_ = pattern;
    std::filesystem::create_directories(container());
}

TempHome::~TempHome() {
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing, which would end the
    // program from a destructor.
    std::filesystem::remove_all(home_, ignored);
}

std::filesystem::path TempHome::container() const {
    return home_ / "Library" / "Group Containers" / TANDRY_APP_GROUP;
}

void TempHome::writeSnapshot(const json& snapshot) const {
    // The temporary stream closes at the end of this statement, so the file is complete on return.
    // A second call replaces the earlier snapshot.
    std::ofstream(container() / "siri-state.json", std::ios::binary) << snapshot.dump();
}

tandry::siri::TDContainerLookup TempHome::lookup() const {
    // The path is captured by value, so the lookup does not refer back to this object.
    return [folder = container()]() -> std::optional<std::filesystem::path> {
        return folder;
    };
}

} // namespace siri_test
