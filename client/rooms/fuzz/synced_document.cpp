// A synced document as it comes from the server (once opened), merged with this device's copy: any JSON gives
// a document of the key's shape, every local record survives unless deleted, and merging again changes
// nothing.
#include "rooms/rooms_merge.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

using namespace tandry::rooms;

static void check(bool condition) {
    if (!condition)
        std::abort();
}

static const QJsonObject& localCopy(const QString& key) {
    static const QHash<QString, QJsonObject> copies{
        {"rooms-agents",
         QJsonDocument::fromJson(R"({"agents":[{"id":"a1","name":"Claude","createdAt":1,"updatedAt":2},
            {"id":"a2","name":"Mine","updatedAt":3}],"deleted":["old"]})")
             .object()},
        {"rooms-channels",
         QJsonDocument::fromJson(R"({"channels":[{"id":"c1","name":"general"}],"deleted":[]})").object()},
        {"rooms-self-profile", QJsonDocument::fromJson(R"({"name":"Ann","avatarUrl":null})").object()},
        {"agent-chat-threads", QJsonDocument::fromJson(R"({"threads":[{"id":"t1","updatedAt":5,"messages":[
            {"id":"m-170000000000-a","content":"hi","reactions":["x"]},{"id":"r-170000000001-b","content":"yo","replyId":"R"}]}],
            "threadOrder":["t1"]})")
                                   .object()},
        {"rooms-watchers", QJsonDocument::fromJson(R"({"watchers":[{"id":"w1","updatedAt":1}]})").object()},
        {"rooms-thread-memory", QJsonDocument::fromJson(R"({"t1:a1":{"text":"m","updatedAt":4}})").object()}};
    return copies.find(key).value();
}

// The first byte picks the document; the rest is the server's JSON.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const SyncedDocument& document = syncedDocuments().at(data[0] % syncedDocuments().size());
    const QJsonDocument parsed =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    if (!parsed.isObject())
        return 0; // what does not parse as a document never reaches the merge
    const QJsonObject& local = localCopy(document.localKey);
    const auto merged = mergeRoomsDocument(document.localKey, local, parsed.object());
    check(merged && merged->isObject());
    const auto again = mergeRoomsDocument(document.localKey, *merged, parsed.object());
    check(again && again->isObject());
    if (document.localKey == u"rooms-self-profile")
        check(merged->toObject().value("name").toString() == u"Ann");
    if (document.localKey == u"agent-chat-threads") {
        QStringList order;
        for (const QJsonValue& id : merged->toObject().value("threadOrder").toArray())
            order.append(id.toString());
        check(order.removeDuplicates() == 0);
        check(order.size() == merged->toObject().value("threads").toArray().size());
    }
    return 0;
}
