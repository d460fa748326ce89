#include "rooms_fixture.h"

#include "rooms/audit_log.h"
#include "rooms/rooms_storage.h"
#include "rooms/watchers.h"

#include "store/storage.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QTcpSocket>
#include <QUrl>

namespace tandry::testing {

// Without the base's m_client no Rooms client is made: m_rooms stays null and m_ready is not set
// here. Most helpers use m_rooms unchecked, so they need this to have succeeded.
RoomsScreenFixture::RoomsScreenFixture() {
    if (!m_client)
        return;
    makeClient();
    m_ready = true;
}

// The account has to be replaced before addClient runs, because addClient copies it into the new
// client's credentials. The signal makes QML bindings on `rooms` pick up the new pointer.
void RoomsScreenFixture::makeClient() {
    m_account = m_standIn.createAccount();
    addClient(QStringLiteral("screen-tests"));
    emit roomsChanged();
}

// Makes the new client current as a side effect, so a caller that wants to keep the old one must
// put m_rooms back. Stores are never removed from m_stores, so its size gives a folder name not
// used before: "0", then "1" and so on.
RoomsClient* RoomsScreenFixture::addClient(const QString& deviceId) {
    const QString folder = m_dir.filePath(QString::number(m_stores.size()));
    m_stores.push_back(std::make_unique<KeyValueStore>(folder, QStringLiteral("rooms")));
    RoomsClient::Dependencies deps;
    deps.network = m_standIn.network();
    deps.serverUrl = [this] {
        return m_standIn.url();
    };
    // Copied by value so that an earlier client keeps signing in to its own account after
    // makeClient replaces m_account. m_online is read through `this` instead, so switching it
    // affects every client the next time it asks for credentials.
    const StandIn::Account account = m_account;
    deps.credentials = [this, account] {
        return m_online ? std::optional<AuthCredentials>(AuthCredentials{account.token, account.secret})
                        : std::nullopt;
    };
    // The client gets a plain pointer; m_stores owns the store. The store's address holds when the
    // vector grows, and m_clients is declared after m_stores, so the clients are destroyed before
    // the stores they point to.
    deps.store = m_stores.back().get();
    deps.deviceId = deviceId;
    m_clients.push_back(std::make_unique<RoomsClient>(deps));
    m_rooms = m_clients.back().get();
    return m_rooms;
}

// m_account is left as it is, so both clients share one account. addClient has moved m_rooms to
// the new client; it is put back without roomsChanged, as the screens' client is the same as
// before.
QObject* RoomsScreenFixture::secondDevice() {
    RoomsClient* first = m_rooms;
    RoomsClient* second = addClient(QStringLiteral("second-device"));
    m_rooms = first;
    second->start();
    return new RoomsDeviceView(second, this); // parented: never the QML engine's to free
}

void RoomsScreenFixture::syncNow(QObject* rooms) {
    auto* client = qobject_cast<RoomsClient*>(rooms);
    if (!client)
        return;
    // The lambda captures nothing and takes its values as parameters, because a coroutine keeps
    // parameters in its own frame. Captures would belong to the temporary lambda, which is gone
    // once the first co_await has suspended. The counter rises only after refresh() has finished,
    // so a test can wait for `synced` to change.
    [](RoomsScreenFixture* self, RoomsClient* client) -> QCoro::Task<> {
        co_await client->service().refresh();
        ++self->m_synced;
        emit self->syncedChanged();
    }(this, client);
}

// A pinned "Hi" with two reactions gives "Hi|pinned|👍,🎉", a bare one "Hi||". A wrong object or an
// unknown thread gives an empty list, just like a thread without messages.
QStringList RoomsScreenFixture::threadState(QObject* rooms, const QString& threadId) const {
    QStringList out;
    auto* client = qobject_cast<RoomsClient*>(rooms);
    const auto thread = client ? client->storage().thread(threadId) : std::nullopt;
    if (!thread)
        return out;
    for (const QJsonValue& value : thread->value("messages").toArray()) {
        const QJsonObject message = value.toObject();
        QStringList reactions;
        for (const QJsonValue& reaction : message.value("reactions").toArray())
            reactions.append(reaction.toString());
        out.append(message.value("content").toString() + "|" +
                   (message.value("pinned").toBool() ? "pinned" : "") + "|" + reactions.join(","));
    }
    return out;
}

// Speaks for the account of the latest makeClient. The path needs its leading slash, since it is
// joined straight onto the account id.
QJsonValue RoomsScreenFixture::relay(const QByteArray& method, const QString& path, const QJsonValue& body) {
    return m_standIn.control(method, "/control/accounts/" + m_account.id + path, body);
}

RoomsScreenFixture::~RoomsScreenFixture() = default;

QVariantMap RoomsScreenFixture::seed() {
    makeClient();
    // Taken only after makeClient, which has just moved m_rooms to a new client.
    RoomsStorage& storage = m_rooms->storage();
    storage.setFlag(rooms::kSeededKey);
    storage.setFlag(rooms::kSeededPiKey);
    const QJsonObject coder = storage.createAgent({{"name", "Coder"},
                                                   {"machineId", "local"},
                                                   {"machineLabel", "This machine"},
                                                   {"gatewayType", "tui"},
                                                   {"engine", "claude"}});
    const QJsonObject pi = storage.createAgent({{"name", "Pi"},
                                                {"machineId", "local"},
                                                {"machineLabel", "This machine"},
                                                {"gatewayType", "tui"},
                                                {"engine", "pi"}});
    // The agents come first because a channel is created from their ids. Pi is in "general" only,
    // Coder in both channels.
    const QJsonObject general = storage.createChannel(
        QStringLiteral("general"), {pi.value("id").toString(), coder.value("id").toString()});
    const QJsonObject dev = storage.createChannel(QStringLiteral("dev"), {coder.value("id").toString()});
    return {{"channelId", general.value("id").toString()},
            {"threadId", general.value("threadId").toString()},
            {"devId", dev.value("id").toString()},
            {"devThreadId", dev.value("threadId").toString()},
            {"coderId", coder.value("id").toString()},
            {"coderThreadId", coder.value("threadId").toString()},
            {"piId", pi.value("id").toString()}};
}

void RoomsScreenFixture::addReply(const QString& threadId, const QString& content) {
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    m_rooms->storage().appendMessagesToThread(threadId, QStringLiteral("local"),
                                              {QJsonObject{{"id", QString("a-%1-x-abcd").arg(ms)},
                                                           {"role", "assistant"},
                                                           {"authorName", "Coder"},
                                                           {"content", content}}});
}

// Messages lie one minute apart and all in the past: with a count of 10 the first is ten minutes
// old and the last one minute old. The indexes 4 and 9 are then user questions, and the other
// eight are replies, from Pi at even indexes and Coder at odd ones.
void RoomsScreenFixture::fillThread(const QString& threadId, int count) {
    QList<QJsonObject> messages;
    // Widened before multiplying, as an int would overflow from a count of 35792 on.
    const qint64 start = QDateTime::currentMSecsSinceEpoch() - qint64(count) * 60000;
    for (int i = 0; i < count; ++i) {
        const qint64 ms = start + qint64(i) * 60000;
        if (i % 5 == 4)
            messages.append({{"id", QString("u-%1-ab%2").arg(ms).arg(i % 10)},
                             {"role", "user"},
                             {"content", QString("Question %1: how does the build look?").arg(i)},
                             {"imageUris", QJsonArray()}});
        else
            messages.append(
                {{"id", QString("a-%1-agent-ab%2").arg(ms).arg(i % 10)},
                 {"role", "assistant"},
                 {"authorName", i % 2 ? "Coder" : "Pi"},
                 {"content", QString("Reply %1 — the tests pass and the deploy is green.").arg(i)}});
    }
    m_rooms->storage().appendMessagesToThread(threadId, QStringLiteral("local"), messages);
}

void RoomsScreenFixture::showcase(const QString& threadId) {
    const qint64 t = QDateTime::currentMSecsSinceEpoch() - 10 * 60000;
    // Ids carry the sender's kind and the time, here minute n after t. Because t is fixed once,
    // calling this again with the same arguments gives the same id, which is how the third message
    // names the second as its parent and root.
    const auto id = [&](const char* prefix, int n) {
        return QString("%1-%2-x-abcd").arg(prefix).arg(t + n * 60000);
    };
    QList<QJsonObject> messages{
        {{"id", id("u", 0)},
         {"role", "user"},
         {"content", "@Coder can you check the release notes at https://example.com/notes)."},
         {"imageUris", QJsonArray()}},
        {{"id", id("a", 1)},
         {"role", "assistant"},
         {"authorName", "Coder"},
         {"content", "Sure @You — **two** issues found. I pinged @Pi for the changelog."},
         {"reactions", QJsonArray{"👍", "🎉"}},
         {"pinned", true}},
        {{"id", id("a", 2)},
         {"role", "assistant"},
         {"authorName", "Pi"},
         {"delegatedBy", "Coder"},
         {"parentId", id("a", 1)},
         {"rootId", id("a", 1)},
         {"content", "Changelog attached."},
         {"fileAttachments",
          QJsonArray{QJsonObject{{"url", "https://example.com/changes.pdf"}, {"name", "changes.pdf"}}}}},
        {{"id", id("s", 3)}, {"role", "assistant"}, {"system", true}, {"content", "Pi joined #general"}},
        {{"id", id("a", 4)},
         {"role", "assistant"},
         {"authorName", "Coder"},
         {"content", "Ship it?"},
         {"ask", QJsonObject{{"question", "Publish version 4.2 to the store?"},
                             {"options", QJsonArray{"Yes", "Not yet"}}}}},
    };
    m_rooms->storage().appendMessagesToThread(threadId, QStringLiteral("local"), messages);
}

// One turn per reply, in the order given.
void RoomsScreenFixture::script(const QStringList& replies) {
    QJsonArray turns;
    for (const QString& reply : replies)
        turns.append(QJsonObject{{"reply", reply}});
    relay("POST", "/agent/script", QJsonObject{{"turns", turns}});
}

// An answer without turns reads as an empty list, because the JSON conversions fall back to empty
// values.
QStringList RoomsScreenFixture::relayMessages() {
    QStringList out;
    for (const QJsonValue& turn : relay("GET", "/agent").toObject().value("turns").toArray())
        out.append(turn.toObject().value("message").toString());
    return out;
}

// An unknown thread counts as 0, so this can't tell it from an empty one.
int RoomsScreenFixture::messageCount(const QString& threadId) const {
    const auto thread = m_rooms->storage().thread(threadId);
    return thread ? int(thread->value("messages").toArray().size()) : 0;
}

void RoomsScreenFixture::setBusy(const QString& threadId, const QString& agentId, bool busy) {
    m_rooms->storage().setAgentThinking(threadId, agentId, busy);
}

void RoomsScreenFixture::addAudit(int count) {
    for (int i = 0; i < count; ++i)
        rooms::appendAudit(m_rooms->storage(), QStringLiteral("You"), QStringLiteral("message.delete"),
                           QStringLiteral("Deleted a message in #general"));
}

// The watcher is enabled and repeats hourly (3600 seconds). No next run time is given here;
// makeWatchersDue can set one.
void RoomsScreenFixture::addWatcher(const QString& threadId, const QString& agentId) {
    rooms::createRoomWatcher(m_rooms->storage(),
                             {{"name", "Morning build check"},
                              {"prompt", "Check the nightly build"},
                              {"threadId", threadId},
                              {"agentId", agentId},
                              {"enabled", true},
                              {"schedule", QJsonObject{{"kind", "interval"}, {"seconds", 3600}}}});
}

QStringList RoomsScreenFixture::watcherState(QObject* rooms) const {
    QStringList out;
    auto* client = qobject_cast<RoomsClient*>(rooms);
    if (!client)
        return out;
    // Time comes from the client's own clock, the one makeWatchersDue uses, so both agree on what
    // "now" is.
    const qint64 now = client->storage().clock().nowMs();
    for (const QJsonObject& watcher : rooms::loadRoomWatchers(client->storage())) {
        // A missing time reads as 0, which the `next > 0` test below keeps from counting as due.
        // At now = 5000 an enabled watcher with 4000 is due, and one with 6000 is not.
        const double next = watcher.value("nextRunAt").toDouble();
        out.append(watcher.value("name").toString() + "|" +
                   (watcher.value("enabled").toBool() ? "enabled" : "") + "|" +
                   (watcher.value("enabled").toBool() && next > 0 && next <= now ? "due" : ""));
    }
    return out;
}

void RoomsScreenFixture::makeWatchersDue(QObject* rooms) {
    auto* client = qobject_cast<RoomsClient*>(rooms);
    if (!client)
        return;
    const qint64 now = client->storage().clock().nowMs();
    // One second back puts the time clearly behind the clock. Disabled watchers are moved as well,
    // but watcherState still doesn't report them as due.
    for (const QJsonObject& watcher : rooms::loadRoomWatchers(client->storage()))
        rooms::updateRoomWatcher(client->storage(), watcher.value("id").toString(),
                                 {{"nextRunAt", double(now - 1000)}});
}

void RoomsScreenFixture::tickWatchers(QObject* rooms) {
    if (auto* client = qobject_cast<RoomsClient*>(rooms))
        client->service().watchers().tick();
}

// This is the base client's store, which setMachines and setPreferredMachine change. It is
// separate from m_rooms->storage(), where agents, threads and watchers live.
QObject* RoomsScreenFixture::storage() const {
    return m_client ? m_client->storage.get() : nullptr;
}

// Needs m_client, which is used here without the check that storage() makes.
void RoomsScreenFixture::setMachines(const QVariantList& machines) {
    QList<QJsonObject> records;
    for (const QVariant& value : machines) {
        const QVariantMap machine = value.toMap();
        QJsonObject metadata;
        // Only the keys that were passed are copied, so a machine without a host has no host entry
        // instead of an empty one.
        for (const char* key : {"displayName", "host", "platform"})
            if (machine.contains(key))
                metadata.insert(key, machine.value(key).toString());
        // A machine is active unless told otherwise. The number of records so far serves as
        // createdAt, giving 0, 1, 2 and so on in list order.
        records.append({{"id", machine.value("id").toString()},
                        {"active", machine.value("active", true).toBool()},
                        {"createdAt", double(records.size())},
                        {"metadata", metadata}});
    }
    m_client->storage->applyMachines(records, true);
    m_client->storage->applyReady();
}

void RoomsScreenFixture::setPreferredMachine(const QString& machineId) {
    m_client->storage->applyLocalSettings(QJsonObject{{"preferredGatewayMachineId", machineId}});
}

void RoomsScreenFixture::setSelfProfile(const QString& name, const QString& avatarUrl) {
    m_rooms->storage().saveSelfProfile(name, avatarUrl);
}

QVariantMap RoomsScreenFixture::selfProfile() const {
    return m_rooms->storage().selfProfile().toVariantMap();
}

void RoomsScreenFixture::setAgentAvatar(const QString& agentId, const QString& avatarUrl) {
    m_rooms->storage().updateAgent(agentId, {{"avatarUrl", avatarUrl}});
}

// An unknown agent and an agent without an avatar both give an empty string.
QString RoomsScreenFixture::agentAvatar(const QString& agentId) const {
    const auto agent = m_rooms->storage().agent(agentId);
    return agent ? agent->value("avatarUrl").toString() : QString();
}

QString RoomsScreenFixture::makePicture(const QString& name, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, QColor("#ff0000"));
    // The right half takes what the rounded-down left half leaves: a width of 5 gives 2 red and 3
    // blue columns. A new QImage starts with undefined pixels, so the two fills have to cover all
    // of it.
    painter.fillRect(width / 2, 0, width - width / 2, height, QColor("#0000ff"));
    // Painting has to end before the image is saved. The file format then follows from the suffix
    // of `name`.
    painter.end();
    const QString path = m_dir.filePath(name);
    image.save(path);
    return QUrl::fromLocalFile(path).toString();
}

QString RoomsScreenFixture::makeFile(const QString& name, qint64 bytes) {
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.resize(bytes);
    return QUrl::fromLocalFile(path).toString();
}

QVariantMap RoomsScreenFixture::pictureOf(const QString& dataUri, int x, int y) const {
    // The base64 part follows the first comma. Without a comma the index is -1 and the whole
    // string is decoded. Data that is no picture gives an empty map; otherwise x and y must lie
    // inside the picture.
    const qsizetype comma = dataUri.indexOf(u',');
    const QImage image = QImage::fromData(QByteArray::fromBase64(dataUri.mid(comma + 1).toLatin1()));
    if (image.isNull())
        return {};
    const QColor color = image.pixelColor(x, y);
    return {{"width", image.width()},
            {"height", image.height()},
            {"red", color.red()},
            {"green", color.green()},
            {"blue", color.blue()}};
}

void RoomsScreenFixture::addMediaReply(const QString& threadId, const QStringList& images,
                                       const QStringList& videos) {
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    QJsonObject message{{"id", QString("a-%1-x-media").arg(ms)},
                        {"role", "assistant"},
                        {"authorName", "Coder"},
                        {"content", "Here is what I found."}};
    // An empty list leaves its key out altogether, so a message with only videos has no imageUris.
    if (!images.isEmpty())
        message.insert("imageUris", QJsonArray::fromStringList(images));
    if (!videos.isEmpty())
        message.insert("videoUris", QJsonArray::fromStringList(videos));
    m_rooms->storage().appendMessagesToThread(threadId, QStringLiteral("local"), {message});
}

QString RoomsScreenFixture::serve(const QString& fileUrl) {
    // Listening and connecting happen on the first call only; a second connect would answer each
    // request twice. No port is given, so the system picks a free one, and serverPort() supplies
    // it for the address below.
    if (!m_files.isListening()) {
        m_files.listen(QHostAddress::LocalHost);
        // One request a connection: the whole file (or the asked range of it), then the connection closes.
        connect(&m_files, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so they are taken until none
            // is left.
            while (QTcpSocket* socket = m_files.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Peeking leaves the bytes in the socket. A head that arrives in pieces is
                    // thus seen from its start at the next readyRead, and is dropped only once its
                    // closing blank line is there.
                    const QByteArray head = socket->peek(8192);
                    if (!head.contains("\r\n\r\n"))
                        return;
                    socket->readAll();
                    // Skips "GET " and stops at the next space: in "GET /a.png HTTP/1.1" that
                    // space is at 10, so 6 characters are taken, "/a.png".
                    const QByteArray path = head.mid(4, head.indexOf(' ', 4) - 4);
                    // A path that serve() has not registered finds no file name, so opening fails
                    // and the answer is 404.
                    QFile file(m_served.value(QString::fromUtf8(path)));
                    if (!file.open(QIODevice::ReadOnly)) {
                        socket->write(
                            "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                        socket->disconnectFromHost();
                        return;
                    }
                    const QByteArray body = file.readAll();
                    qint64 from = 0;
                    // Both ends are inclusive, as in HTTP ranges, hence the -1 here and the +1 in
                    // the lengths below.
                    qint64 to = body.size() - 1;
                    const qsizetype range = head.indexOf("Range: bytes=");
                    if (range >= 0) {
                        // 13 is the length of "Range: bytes=". For a file of 150 bytes, "100-199"
                        // is cut to 100-149 and sends 50 bytes, with "bytes 100-149/150" as the
                        // Content-Range. An open "100-" leaves `to` at the last byte.
                        const QList<QByteArray> ends =
                            head.mid(range + 13, head.indexOf("\r\n", range) - range - 13).split('-');
                        from = ends.value(0).toLongLong();
                        if (!ends.value(1).isEmpty())
                            to = std::min(to, ends.value(1).toLongLong());
                    }
                    // Anything not ending in .webm is announced as PNG.
                    const QByteArray type = path.endsWith(".webm") ? "video/webm" : "image/png";
                    QByteArray reply =
                        (range >= 0 ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n");
                    reply += "Content-Type: " + type + "\r\nAccept-Ranges: bytes\r\nConnection: close\r\n";
                    if (range >= 0)
                        reply += QByteArray("Content-Range: bytes %1-%2/%3\r\n")
                                     .replace("%1", QByteArray::number(from))
                                     .replace("%2", QByteArray::number(to))
                                     .replace("%3", QByteArray::number(body.size()));
                    reply += "Content-Length: " + QByteArray::number(to - from + 1) + "\r\n\r\n";
                    socket->write(reply + body.mid(from, to - from + 1));
                    // Qt closes the connection only after the written bytes have gone out, so the
                    // reply isn't cut short.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    const QString local = QUrl(fileUrl).toLocalFile();
    const QString path = QStringLiteral("/") + QFileInfo(local).fileName();
    // Only the file name goes into the path, so a later file of the same name from another folder
    // takes over the address. The file is read anew for each request, so changes to it show up.
    m_served.insert(path, local);
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_files.serverPort()).arg(path);
}

QString RoomsScreenFixture::videoFile() const {
    // ROOMS_FIXTURES must be a string literal, as it is joined to the file name at compile time.
    return QUrl::fromLocalFile(QStringLiteral(ROOMS_FIXTURES "/bars.webm")).toString();
}

// Reads the current client only; threadState takes the client as an argument. The last part is
// empty for a message without a root, as in "user|Hi|".
QStringList RoomsScreenFixture::threadLines(const QString& threadId) const {
    QStringList out;
    const auto thread = m_rooms->storage().thread(threadId);
    if (!thread)
        return out;
    for (const QJsonValue& value : thread->value("messages").toArray()) {
        const QJsonObject message = value.toObject();
        out.append(message.value("role").toString() + "|" + message.value("content").toString() + "|" +
                   message.value("rootId").toString());
    }
    return out;
}

} // namespace tandry::testing
