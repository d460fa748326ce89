#pragma once

// The benchmarks' session page opened as the client opens it: what a screen bench loads into its store before
// it measures drawing.
#include "encryption/encryption_cache.h"
#include "encryption/session_encryption.h"
#include "session_page.h"

#include <memory>
#include <vector>

namespace bench {

inline std::vector<tandry::NormalizedMessage> openedPage(int count) {
    const Page page = makePage(count);
    const tandry::SessionEncryption encryption("s1", tandry::AES256Encryption::create(dataKey),
                                               std::make_shared<tandry::EncryptionCache>());
    std::vector<tandry::NormalizedMessage> messages;
    for (auto& opened : encryption.openMessages(page.serverMessages))
        if (opened && opened->message)
            messages.push_back(std::move(*opened->message));
    return messages;
}

} // namespace bench
