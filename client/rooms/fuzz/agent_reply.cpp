// Whatever an agent replies, applying its markers never crashes, keeps every limit and builds a tidy message.
#include "fuzz_support.h"
#include "rooms/markers.h"
#include "rooms/rooms_defaults.h"
#include "rooms/rooms_storage.h"
#include "store/key_value_store.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTemporaryDir>

#include <cstdlib>

using namespace tandry;
using tandry::fuzz::check;

// Feeds any bytes to buildAgentReply as an agent's reply and aborts when the built message or the
// stored memory and canvas break a limit. The store is static and so outlives one input; it is
// emptied first, then given one user message for the reply to react to. The same reply is applied
// twice to that store, each returned message is checked for shape, and the stored sizes are
// checked once at the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tandry::fuzz::startApplication();
    static QTemporaryDir folder;
    static KeyValueStore store(folder.path(), "rooms");
    store.clearAll();
    // Both functions return constants, so a failing input gives the same result when it is run
    // again.
    RoomsStorage rooms(store, RoomsClock{[] { return qint64(1700000000000); },
                                         [] {
                                             return 3;
                                         }});
    rooms.appendMessagesToThread("t", "local",
                                 {QJsonObject{{"id", "u-1"}, {"role", "user"}, {"content", "go"}}});
    const QJsonObject agent{{"id", "agent-1"}, {"name", "Zed"}, {"color", "#fff"}, {"gatewayType", "tui"}};

    const QString raw = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // Twice, so the memory and canvas limits are met on a store that already holds something.
    for (int round = 0; round < 2; ++round) {
        const auto message = rooms::buildAgentReply(rooms, "t", agent, raw, {"u-1", {}});
        // No message is a valid outcome, for instance for a reply that holds only a memory marker;
        // its note is stored all the same and counts in the checks after the loop.
        if (!message)
            continue;
        const QString content = message->value("content").toString();
        check(content == content.trimmed());
        check(!content.contains(QStringLiteral("\n\n\n")));
        for (const char* field : {"imageUris", "videoUris"})
            for (const QJsonValue& url : message->value(field).toArray())
                check(url.toString().startsWith(QStringLiteral("http"), Qt::CaseInsensitive));
        for (const QJsonValue& file : message->value("fileAttachments").toArray())
            check(!file.toObject().value("name").toString().isEmpty());
        if (message->contains("ask")) {
            const QJsonArray options = message->value("ask").toObject().value("options").toArray();
            check(!options.isEmpty() && options.size() <= 4);
        }
    }
    // Fewer line breaks than the line limit means at most that many lines.
    const QString memory = rooms.threadMemory("t", "agent-1");
    check(memory.size() <= rooms::kMemoryCharLimit && memory.count(u'\n') < rooms::kMemoryLineLimit);
    check(rooms.canvas("t").size() <= rooms::kCanvasLimit);
    return 0;
}
