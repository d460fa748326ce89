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

// `count` short assistant replies, newer than every message of a page of `after` messages, opened as the
// client opens what the channel brings.
inline std::vector<tandry::NormalizedMessage> openedReplies(int after, int count) {
    const auto aes = tandry::AES256Encryption::create(dataKey);
    QList<QJsonValue> serverMessages;
    for (int i = after; i < after + count; ++i) {
        const QJsonArray content{QJsonObject{
            {"type", "text"}, {"text", QString("Reply %1: the suite passes again after the fix.").arg(i)}}};
        const QJsonObject record = agentLine(QJsonObject{
            {"type", "assistant"},
            {"uuid", QString("a-%1").arg(i)},
            {"message", QJsonObject{{"role", "assistant"}, {"model", "claude"}, {"content", content}}}});
        serverMessages.append(QJsonObject{
            {"id", QString("m-%1").arg(i)},
            {"seq", i},
            {"createdAt", 1700000000000.0 + i},
            {"content",
             QJsonObject{{"t", "encrypted"}, {"c", tandry::encodeBase64(aes->encrypt({record}).value(0))}}}});
    }
    const tandry::SessionEncryption encryption("s1", aes, std::make_shared<tandry::EncryptionCache>());
    std::vector<tandry::NormalizedMessage> messages;
    for (auto& opened : encryption.openMessages(serverMessages))
        if (opened && opened->message)
            messages.push_back(std::move(*opened->message));
    return messages;
}

} // namespace bench
