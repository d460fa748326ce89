#pragma once

#include "siri/td_bytes.h"
#include "siri/td_state.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

// Builders for snapshots, live rows and sealed records, sealing with libsodium directly as the desktop side
// and the companion would.
namespace siri_test {

using nlohmann::json;
using tandry::siri::Bytes;

inline constexpr const char* testToken = "tok-123.secret";
inline constexpr const char* testPrompt = "You are helping through Siri.";

struct ContentKeys {
    Bytes publicKey;
    Bytes secretKey;
    static ContentKeys generate();
    std::string secretBase64() const;
};

Bytes randomBytes(std::size_t count);
std::string randomKeyBase64();

// A data key wrapped to a content public key: 0x00, ephemeral public key, nonce, box (105 bytes for 32).
std::string wrapDataKey(const Bytes& dataKey, const Bytes& recipientPublicKey);

// A snapshot session entry with every key present.
json sessionJson(const std::string& id, const std::string& name, bool active = true, bool thinking = false,
                 double lastActivityAt = 0);
json snapshotJson(const std::string& serverUrl, const json& sessions, const ContentKeys* keys = nullptr);

// One live row of the server's list for a session the snapshot may not hold.
json liveRow(const std::string& id, bool active, const ContentKeys& keys, const json& metadata,
             std::string* dataKeyBase64 = nullptr);

json agentOutputRecord(const std::string& text);
json userTextRecord(const std::string& text);
json sealedMessage(const json& record, const std::string& keyBase64);

// A temporary HOME with the application group's container in it.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& home() const { return home_; }
    std::filesystem::path container() const;
    void writeSnapshot(const json& snapshot) const;
    tandry::siri::TDContainerLookup lookup() const;

private:
    std::filesystem::path home_;
};

} // namespace siri_test
