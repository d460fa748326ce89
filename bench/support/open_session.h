#pragma once

#include "session_page.h"

#include "encryption/session_encryption.h"
#include "store/storage.h"

#include <vector>

namespace bench {

// What the sync engine does with a fetched page of a session's messages: open them, and hand them to the
// store as session "s1".
inline void openSession(tandry::Storage& storage, const tandry::SessionEncryption& encryption,
                        const Page& page) {
    std::vector<tandry::NormalizedMessage> messages;
    messages.reserve(size_t(page.serverMessages.size()));
    for (auto& opened : encryption.openMessages(page.serverMessages)) {
        if (opened && opened->message)
            messages.push_back(std::move(*opened->message));
    }
    storage.applyMessages("s1", messages);
}

} // namespace bench
