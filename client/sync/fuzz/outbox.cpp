// Whatever the outbox's store holds for a message (first line: its key, the local id; the rest: the stored
// value): loading never crashes, takes only a whole message and counts anything else as unreadable, and a
// message it takes is stored again as the same message.
#include "fuzz_support.h"
#include "keyvalue/key_value_folder.h"
#include "sync/message_outbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace tandry;
using tandry::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tandry::fuzz::startApplication();
    // In memory where there is such a folder: every message is a file written through to the disk at once.
    static QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                    ? QStringLiteral("/dev/shm/tandry-fuzz-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/tandry-fuzz-XXXXXX"));
    static KeyValueFolder store(folder.path() + QStringLiteral("/outbox"));

    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype end = input.indexOf('\n');
    const QString key = QString::fromUtf8(end < 0 ? input : input.left(end));
    const QString value = QString::fromUtf8(end < 0 ? QByteArray() : input.mid(end + 1));
    store.clearAll();
    if (!store.set(key, value))
        return 0; // no file can carry that key (empty, or a name longer than the file system takes)

    MessageOutbox outbox(&store);
    int unreadable = -1;
    const QList<OutboxMessage> loaded = outbox.load(&unreadable);
    check(loaded.size() + unreadable == 1);
    if (loaded.isEmpty()) {
        check(store.get(key) == value); // left as it was
        return 0;
    }
    const OutboxMessage& message = loaded.first();
    check(message.localId == key && !key.isEmpty());
    check(!message.sessionId.isEmpty() && !message.sealed.isEmpty());
    const QJsonObject event = message.event();
    check(event.value("sid") == QJsonValue(message.sessionId) &&
          event.value("message") == QJsonValue(message.sealed) && event.value("localId") == QJsonValue(key) &&
          event.value("sentFrom") == QJsonValue("web"));

    // Stored again, it loads as the same message.
    outbox.put(message);
    const QList<OutboxMessage> again = outbox.load(&unreadable);
    check(again.size() == 1 && unreadable == 0 && again.first() == message);
    return 0;
}
